#pragma once
// The feedback page's handler and the feedback file "feedback.json" in the data folder: a
// pretty JSON list of entries, oldest first, each {"category", "contact", "created_at",
// "message"}. Feedback never leaves the machine.

#include <filesystem>
#include <string>

#include "common/time.h"
#include "ui/app_shell/app_shell.h"

namespace kw::ui {

// The stored id of a category index of the form: 1 "bug", 2 "feature", 3 "usability",
// 4 "privacy", any other value "general".
const char* feedback_category_id(int index);

// The history shown for the feedback file of a data folder: the entries newest first, each
// "<label>  |  <created_at>\n\n<message>" and "\n\nContact: <contact>" when one was given,
// separated by a line of 40 hyphens framed by blank lines. "No feedback yet. Be the first!"
// when the file is missing, unreadable, not a list or empty.
std::string feedback_history_text(const std::filesystem::path& data_dir);

// submit_feedback: a blank message is refused; otherwise the entry is appended to the file and
// the form is cleared. A file that exists but is not a readable JSON list is never replaced:
// the save reports "Save failed." and the file stays as it is.
void on_submit_feedback(const AppShell& shell, const Clock& clock);

}  // namespace kw::ui
