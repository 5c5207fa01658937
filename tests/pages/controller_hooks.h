#pragma once
// The screen controller's hooks installed for one test over the program's window, and put back
// when it ends, with the session key and the translation table reset.

#include "i18n/i18n.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/store_views.h"
#include "vault/session_key.h"

namespace kw::test {

class ControllerHooks {
 public:
  ControllerHooks() : previous_refresh_(ui::set_refresh_hook({})) { ui::install_controller(); }
  ~ControllerHooks() {
    ui::set_refresh_hook(previous_refresh_);
    ui::set_sharing_view_builder({});
    ui::set_memory_list_view_builder({});
    vault::reset_session_key_for_test();
    i18n::reset_i18n_table_for_test();
  }
  ControllerHooks(const ControllerHooks&) = delete;
  ControllerHooks& operator=(const ControllerHooks&) = delete;

 private:
  ui::RefreshHook previous_refresh_;
};

}  // namespace kw::test
