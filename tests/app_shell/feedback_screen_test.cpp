// The feedback handler and the feedback file, driven through a loaded AppShell the way the
// window raises submit_feedback: the refused blank message, the bytes of the file, the history
// newest first, and a stored file that cannot be read, which is never replaced.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/files.h"
#include "common/log.h"
#include "common/strict_json.h"
#include "platform/paths.h"
#include "support/qml_harness.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/feedback_screen.h"

namespace kw::ui {
namespace {

namespace fs = std::filesystem;

// 2026-03-04T10:00:00Z plus whole seconds.
TimePoint at_second(int s) { return TimePoint(std::chrono::seconds(1772618400LL + s)); }

// Reads the file in binary mode so the tests compare exact bytes, including indentation and
// whether a newline ends the file.
std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// kNoFeedback is the history text shown when there are no entries. kSeparator is what the history
// puts between two rendered entries.
const std::string kNoFeedback = "No feedback yet. Be the first!";
const std::string kSeparator = "\n\n----------------------------------------\n\n";

// Each test gets a private data folder and an AppShell loaded in a QML harness. A name the window
// does not know fails the test. The window's submit_feedback runs on_submit_feedback with a clock
// that moves one second per call.
class FeedbackScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(create_dirs_private(platform::data_dir()).ok());
    // The old name-error handler is kept so TearDown can put it back for later tests.
    previous_names_ = set_name_error_handler(
        [](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    harness_ = std::make_unique<test::QmlHarness>("AppShell");
    ASSERT_TRUE(harness_->loaded());
    shell_ = AppShell(harness_->root());
    // second_ is incremented before use, so the first save is stamped at_second(1) and the second
    // save at_second(2). This is why the expected timestamps end in :01 and then :02.
    shell_.on("submit_feedback",
              [this](const QVariantList&) { on_submit_feedback(shell_, [this] { return at_second(++second_); }); });
  }
  void TearDown() override {
    // The window is destroyed while the failing name handler is still installed, so name errors
    // during teardown are still reported.
    harness_.reset();
    set_name_error_handler(previous_names_);
  }

  void submit(const QString& message, const QString& contact = {}, int category = 0) {
    shell_.set_feedback_message(message);
    shell_.set_feedback_contact(contact);
    shell_.set_feedback_category(category);
    // The call goes through the root object's submit_feedback, as the window would make it. A
    // false result means the method could not be called. The ASSERT only leaves this helper, not
    // the test.
    ASSERT_TRUE(QMetaObject::invokeMethod(harness_->root(), "submit_feedback"));
  }

  static fs::path file() { return platform::data_dir() / "feedback.json"; }
  std::string status() const { return shell_.get_text("feedback_status").toStdString(); }
  bool status_error() const { return shell_.get_bool("feedback_status_error"); }
  std::string history() const { return shell_.get_text("feedback_history").toStdString(); }

  std::unique_ptr<test::QmlHarness> harness_;
  AppShell shell_;
  NameErrorHandler previous_names_;
  int second_ = 0;
};

// Each blank form is refused: an empty QString, ASCII whitespace, and the ideographic space
// U+3000. So the blank check covers Unicode spaces as well as ASCII ones.
TEST_F(FeedbackScreenTest, BlankMessageIsRefusedAndNothingIsWritten) {
  for (const QString& blank : {QString(), QStringLiteral("   \t\n "), QStringLiteral("\u3000")}) {
    submit(blank, "me@example.org", 2);
    EXPECT_EQ(status(), "Please enter your feedback.");
    EXPECT_TRUE(status_error());
    EXPECT_FALSE(fs::exists(file()));
    // The form stays as it was.
    EXPECT_EQ(shell_.get_feedback_message(), blank);
    EXPECT_EQ(shell_.get_feedback_contact(), "me@example.org");
    EXPECT_EQ(shell_.get_feedback_category(), 2);
    EXPECT_EQ(history(), kNoFeedback);
  }
}

TEST_F(FeedbackScreenTest, SavesWriteTheFileByteForByteAndTheHistoryNewestFirst) {
  // The message is trimmed. A contact made only of spaces is stored as JSON null. Category 0 is
  // stored as "general". The expected file has sorted keys, two-space indentation and no final
  // newline.
  submit("  The export works well.  ", "   ");
  EXPECT_EQ(status(), "Feedback saved. Thank you!");
  EXPECT_FALSE(status_error());
  EXPECT_EQ(bytes_of(file()),
            "[\n"
            "  {\n"
            "    \"category\": \"general\",\n"
            "    \"contact\": null,\n"
            "    \"created_at\": \"2026-03-04T10:00:01+00:00\",\n"
            "    \"message\": \"The export works well.\"\n"
            "  }\n"
            "]");
  // The feedback file is readable and writable by its owner only, with no group or other bits.
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The first entry shows alone, without a separator.
  EXPECT_EQ(history(), "General  |  2026-03-04T10:00:01+00:00\n\nThe export works well.");
  // The form is cleared.
  EXPECT_EQ(shell_.get_feedback_message(), "");
  EXPECT_EQ(shell_.get_feedback_contact(), "");
  EXPECT_EQ(shell_.get_feedback_category(), 0);

  // The error flag is set by hand first, so the next check shows that a successful save clears it.
  shell_.set_feedback_status_error(true);
  // The contact is trimmed, and the quotes in the message are escaped in the file but shown as
  // typed in the history. The new entry comes first, followed by kSeparator and the older entry.
  submit("Dark mode \"please\"", " me@example.org ", 1);
  EXPECT_FALSE(status_error());
  EXPECT_EQ(history(),
            "Bug Report  |  2026-03-04T10:00:02+00:00\n\nDark mode \"please\"\n\nContact: me@example.org" +
                kSeparator + "General  |  2026-03-04T10:00:01+00:00\n\nThe export works well.");
  const std::string bytes = bytes_of(file());
  EXPECT_NE(bytes.find("    \"category\": \"bug\",\n    \"contact\": \"me@example.org\",\n"),
            std::string::npos);
  EXPECT_NE(bytes.find("\"message\": \"Dark mode \\\"please\\\"\"\n  }\n]"), std::string::npos);
  // A file that already holds entries still gets no trailing newline after a save.
  EXPECT_NE(bytes.back(), '\n');
}

// Indexes 0 to 4 each map to their own id and label. The out-of-range indexes 5 and -1 both fall
// back to "general" and "General".
TEST_F(FeedbackScreenTest, CategoryIndexMapsToItsIdAndLabel) {
  const struct {
    int index;
    const char* id;
    const char* label;
  } cases[] = {{0, "general", "General"},        {1, "bug", "Bug Report"},
               {2, "feature", "Feature Request"}, {3, "usability", "Usability"},
               {4, "privacy", "Privacy Concern"}, {5, "general", "General"},
               {-1, "general", "General"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // The file is removed before each case, so every check looks at a file with a single entry.
    fs::remove(file());
    submit("note", {}, c.index);
    EXPECT_NE(bytes_of(file()).find(std::string("\"category\": \"") + c.id + "\""), std::string::npos);
    // rfind with position 0 only matches at the start, so this checks that the history begins with
    // the label.
    EXPECT_EQ(history().rfind(std::string(c.label) + "  |  ", 0), 0u) << history();
  }
}

// Stored entries are rendered in reverse order of the list. A missing or non-text category renders
// as General. A non-object element renders as General with an empty date and message. A non-text
// created_at or message renders empty, and a contact made only of spaces is left out.
TEST_F(FeedbackScreenTest, HandEditedEntriesRenderLeniently) {
  ASSERT_TRUE(write_file_atomic(file(), R"([
    {"message": "no date", "category": 7},
    "just text",
    {"category": "privacy", "created_at": 12, "message": ["x"], "contact": "  "},
    {"category": "feature", "created_at": "2025-01-01", "message": "m", "contact": "c", "extra": 1}
  ])").ok());
  // feedback_history_text reads straight from the given folder, without going through the shell.
  EXPECT_EQ(feedback_history_text(platform::data_dir()),
            "Feature Request  |  2025-01-01\n\nm\n\nContact: c" + kSeparator +
                "Privacy Concern  |  \n\n" + kSeparator + "General  |  \n\n" + kSeparator +
                "General  |  \n\nno date");

  // A save keeps every stored element as it was, its other keys included, and adds one.
  submit("new");
  EXPECT_EQ(status(), "Feedback saved. Thank you!");
  // The saved file must still parse. The checks below show that the bare string and the unknown
  // "extra" key survive the save, and that the new entry is appended last.
  auto doc = json::parse(bytes_of(file()));
  ASSERT_EQ(doc.size(), 5u);
  EXPECT_EQ(doc[1], "just text");
  EXPECT_EQ(doc[3]["extra"], 1);
  EXPECT_EQ(doc[4]["message"], "new");
}

// Each stored content fails to read as a JSON list: an empty file, an object, a cut-short list, a
// leading byte-order mark, and a duplicate key. The history then reads as empty, but a save is
// refused. The file bytes, the form and the history property all stay as they were.
TEST_F(FeedbackScreenTest, AFileThatIsNoReadableListIsNeverReplaced) {
  const char* const stored[] = {
      "",                                      // empty file
      "{\"category\": \"bug\"}",               // an object, not a list
      "[{\"message\": \"kept\"},",             // cut short
      "\xEF\xBB\xBF[]",                        // byte-order mark
      "[{\"message\": \"a\", \"message\": \"b\"}]",  // a key given twice
  };
  // Each refusal says why, on the page and as a warning in the log.
  std::vector<log::Record> warnings;
  // A log sink collects only Warn records. The sink that was there before is put back once the
  // checks are done.
  auto previous_sink = log::set_sink([&warnings](const log::Record& r) {
    if (r.level == log::Level::Warn) warnings.push_back(r);
  });
  // Passes only if exactly one warning was logged, its message contains the given reason, and its
  // first field holds the feedback file's path. The list is then cleared for the next case.
  const auto warned_about = [&warnings](const std::string& what) {
    const bool found = warnings.size() == 1 && warnings[0].message.find(what) != std::string::npos &&
                       !warnings[0].fields.empty() && warnings[0].fields[0].value == file().string();
    warnings.clear();
    return found;
  };
  for (const char* content : stored) {
    SCOPED_TRACE(content);
    ASSERT_TRUE(write_file_atomic(file(), content).ok());
    EXPECT_EQ(feedback_history_text(platform::data_dir()), kNoFeedback);
    // A marker value shows that a refused save leaves the history property alone instead of
    // refreshing it.
    shell_.set_feedback_history("before");
    submit("Please keep my old notes", "me");
    EXPECT_EQ(status(), "Save failed: feedback.json is damaged and was left as it is.");
    EXPECT_TRUE(warned_about("is damaged"));
    EXPECT_TRUE(status_error());
    EXPECT_EQ(bytes_of(file()), content);
    EXPECT_EQ(shell_.get_feedback_message(), "Please keep my old notes");
    EXPECT_EQ(shell_.get_feedback_contact(), "me");
    EXPECT_EQ(history(), "before");
  }

  // A place that cannot be read as a file is left alone too.
  fs::remove(file());
  // A directory in place of the file gives the "cannot be read" refusal, not the "damaged" one.
  // The directory and its contents are left untouched.
  fs::create_directory(file());
  std::ofstream(file() / "inside") << "x";
  EXPECT_EQ(feedback_history_text(platform::data_dir()), kNoFeedback);
  submit("unreadable");
  EXPECT_EQ(status(), "Save failed: feedback.json cannot be read and was left as it is.");
  EXPECT_TRUE(warned_about("cannot be read"));
  log::set_sink(previous_sink);
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_EQ(bytes_of(file() / "inside"), "x");
}

// With the data folder removed, the history reads as empty. A save then recreates the folder with
// owner-only permissions and writes the file.
TEST_F(FeedbackScreenTest, AMissingDataFolderIsCreatedPrivate) {
  fs::remove_all(platform::data_dir());
  EXPECT_EQ(feedback_history_text(platform::data_dir()), kNoFeedback);
  submit("after a fresh start");
  EXPECT_EQ(status(), "Feedback saved. Thank you!");
  EXPECT_EQ(fs::status(platform::data_dir()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(file()));
}

// A default-constructed AppShell has no window behind it, and the handler writes no file for it.
TEST_F(FeedbackScreenTest, NothingHappensOnceTheWindowIsGone) {
  AppShell gone;
  on_submit_feedback(gone, [] { return at_second(1); });
  EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
}  // namespace kw::ui
