#pragma once
// Shared pieces of the controller tests: a translation table whose every text is a marker
// naming its locale and key, a loaded root window with the controller installed, and the
// inbox folder of the test.

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QVariant>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime_controller.h"
#include "app/shell_context.h"
#include "common/files.h"
#include "common/log.h"
#include "common/strict_json.h"
#include "i18n/i18n.h"
#include "support/qml_harness.h"
#include "support/test_env.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/refresh.h"
#include "ui/app_shell/store_views.h"
#include "ui/app_shell/vault_handlers.h"
#include "vault/inbox.h"
#include "vault/session_key.h"

namespace kw::test {

namespace fs = std::filesystem;

// The marker of a key in a locale: "<locale>:<key>", followed by the placeholders the shipped
// English text holds, so that composed texts show what was filled in.
inline std::string marker(const std::string& locale, const std::string& key,
                          const std::string& shipped_en) {
  std::string out = locale + ":" + key;
  for (std::size_t i = shipped_en.find('{'); i != std::string::npos;
       i = shipped_en.find('{', i + 1)) {
    std::size_t close = shipped_en.find('}', i);
    if (close == std::string::npos) break;
    out += shipped_en.substr(i, close - i + 1);
  }
  return out;
}

// The shipped English table: key -> text.
inline std::map<std::string, std::string> shipped_english() {
  auto text = read_file(source_dir() / "data" / "keepwell_i18n.json");
  EXPECT_TRUE(text.ok());
  auto doc = json::parse(text.ok() ? *text : std::string("{}"));
  std::map<std::string, std::string> out;
  for (auto& [k, v] : doc["en"].items()) out[k] = v.get<std::string>();
  return out;
}

// Writes the marker table (locales "en" and "de") into the working folder's data folder and
// makes the next look-up load it.
inline void install_marker_table() {
  json table = json::object();
  for (const auto& [key, en] : shipped_english()) {
    table["en"][key] = marker("en", key, en);
    table["de"][key] = marker("de", key, en);
  }
  fs::create_directories(work_dir() / "data");
  ASSERT_TRUE(write_file_atomic(work_dir() / "data" / "keepwell_i18n.json", table.dump()).ok());
  i18n::reset_i18n_table_for_test();
}

inline app::ShellContext test_context(bool recovered = false,
                                      std::optional<std::string> recovered_at = std::nullopt) {
  app::ShellContext c;
  c.app_version = "0.3.1";
  c.data_dir_text = "/home/owner/.keepwell";
  c.workspace_lanes = app::workspace_lanes();
  c.last_recovered_at = std::move(recovered_at);
  c.privacy_label_keys = {"privacy.lock_label", "privacy.grant_label", "privacy.audit_label"};
  c.workflow_stage_keys = {"workflow.stage.capture", "workflow.stage.share"};
  c.recovered_last_start = recovered;
  return c;
}

// A root window with the controller's hooks installed and its callbacks registered.
class ControllerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vault::reset_session_key_for_test();
    install_marker_table();
    previous_sink_ = log::set_sink([this](const log::Record& r) { records_.push_back(r); });
    previous_refresh_ = ui::set_refresh_hook({});
    ui::install_controller();
    harness_ = std::make_unique<QmlHarness>("AppShell");
    ASSERT_TRUE(harness_->loaded()) << harness_->errors().toStdString();
    shell_ = harness_->shell();
    controller_ = app::RuntimeController::create();
  }

  void TearDown() override {
    harness_.reset();
    ui::set_refresh_hook(previous_refresh_);
    ui::set_sharing_view_builder({});
    ui::set_memory_list_view_builder({});
    ui::set_vault_panel_builder({});
    ui::set_trust_line_builder({});
    log::set_sink(previous_sink_);
    vault::reset_session_key_for_test();
    i18n::reset_i18n_table_for_test();
  }

  void register_callbacks() { ui::register_shell_callbacks(shell_, context_, controller_); }

  template <class... Args>
  void raise(const char* callback, Args... args) {
    ASSERT_TRUE(QMetaObject::invokeMethod(harness_->root(), callback, args...)) << callback;
  }

  QString text(const char* name) const { return harness_->get(name).toString(); }
  QVariantList list(const char* name) const { return harness_->get(name).toList(); }

  static fs::path inbox() {
    EXPECT_TRUE(vault::ensure_inbox_dir().ok());
    return vault::inbox_dir();
  }

  int count_records(const std::string& needle) const {
    int n = 0;
    for (const auto& r : records_) {
      std::string all = r.message;
      for (const auto& f : r.fields) all += " " + f.name + "=" + f.value;
      if (all.find(needle) != std::string::npos) ++n;
    }
    return n;
  }

  FailOnWindowNameError names_;
  std::unique_ptr<QmlHarness> harness_;
  ui::AppShell shell_;
  app::ShellContext context_ = test_context();
  app::RuntimeControllerRef controller_;
  std::vector<log::Record> records_;
  log::Sink previous_sink_;
  ui::RefreshHook previous_refresh_;
};

}  // namespace kw::test
