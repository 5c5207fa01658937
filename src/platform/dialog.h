#pragma once
// Message boxes. The program shows them through a presenter so tests can answer them.

#include <memory>
#include <string>

namespace kw::platform {

enum class DialogAnswer { Yes, No, Ok, Failed };

class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  // A warning box with Yes and No. Failed when no box can be shown.
  virtual DialogAnswer ask_yes_no_warning(const std::string& title, const std::string& text) = 0;
  // An error box with OK. Failed when no box can be shown.
  virtual DialogAnswer show_error(const std::string& title, const std::string& text) = 0;
};

// The presenter in use: the Qt message box unless a test installed another. Installing
// returns the previous one.
DialogPresenter& dialog_presenter();
std::unique_ptr<DialogPresenter> set_dialog_presenter(std::unique_ptr<DialogPresenter> p);

}  // namespace kw::platform
