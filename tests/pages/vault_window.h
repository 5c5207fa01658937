#pragma once
// The program's window over a real vault for the page tests: the shipped translation table,
// the screen controller installed, a fresh unlocked vault and the window's texts applied. A
// test registers the handlers it needs and opens its page.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/shell_context.h"
#include "app_shell/memories_test_vault.h"
#include "i18n/i18n.h"
#include "pages/controller_hooks.h"
#include "shell/shell_fixture.h"
#include "support/test_env.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/store_views.h"
#include "ui/app_shell/vault_handlers.h"
#include "vault/data_files.h"
#include "vault/session_key.h"

namespace kw::test {

class VaultWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shipped translation table, found in the working folder.
    std::filesystem::create_directory_symlink(source_dir() / "data", work_dir() / "data");
    i18n::reset_i18n_table_for_test();
    hooks_.emplace();
    create_unlocked_vault();
    ASSERT_TRUE(w_.h.loaded());
    shell_ = ui::AppShell(w_.h.root());
    context_.app_version = "0.3.1";
    context_.data_dir_text = vault::data_folder().string();
    context_.workspace_lanes = app::workspace_lanes();
    ui::apply_shell_texts(shell_, context_);
  }
  void TearDown() override {
    ui::set_vault_panel_builder({});
    ui::set_trust_line_builder({});
    hooks_.reset();
  }

  // Shows the unlocked window on a page, with the lists filled.
  void open(const QString& page) {
    w_.unlock(page);
    ui::refresh_shell(shell_);
  }

  std::optional<ControllerHooks> hooks_;
  ShellWindow w_;
  ui::AppShell shell_;
  app::ShellContext context_;
};

}  // namespace kw::test
