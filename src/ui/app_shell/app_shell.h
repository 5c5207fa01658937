#pragma once
// The program's handle on the root window. It holds the window weakly: once the window is
// gone every call does nothing and reads give empty values. Property and callback names are
// checked: using a name the root does not declare fails loudly (a logged error in the program;
// tests install a handler that fails the test), because QObject::setProperty would silently
// create a dynamic property instead.

#include <functional>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "ui/app_shell/rows.h"

namespace kw::ui {

class AppShell {
 public:
  AppShell() = default;
  explicit AppShell(QObject* root);

  bool alive() const { return !root_.isNull(); }
  QObject* root() const { return root_.data(); }

  // Sets / reads one declared root property. set returns false when the window is gone
  // (silently) or when the name is not declared or the value does not fit its type (reported).
  // Lists come back as QVariantList, rows as QVariantMap.
  bool set(const char* name, const QVariant& value) const;
  QVariant get(const char* name) const;
  QString get_text(const char* name) const;
  int get_int(const char* name) const;
  bool get_bool(const char* name) const;

  // Connects a root callback (a QML signal) to a handler: one call per callback. The handler
  // receives the signal's arguments as QVariants and runs on the main thread. Returns false
  // when the window is gone, or (reported) when no such callback exists. The connection lives
  // as long as the window.
  bool on(const char* signal, std::function<void(const QVariantList&)> handler) const;

  // Sets a list property to the list `build` makes, unless the property still holds the list
  // this call last set with the same `source` (a text naming everything the list is made
  // from): then nothing is built or compared. Any other write to the property, ours or the
  // window's own, makes the next call build again.
  void set_list_from(const char* name, const QString& source,
                     const std::function<QVariantList()>& build) const;

  // One accessor per property the program reads or writes on its own; every other property
  // (the translated texts among them) goes through set/get by name.
  // Text properties.
  void set_about_active_tab(const QString& v) const { set("about_active_tab", v); }
  void set_about_version(const QString& v) const { set("about_version", v); }
  void set_active_page(const QString& v) const { set("active_page", v); }
  void set_compose_note(const QString& v) const { set("compose_note", v); }
  void set_compose_selected_id(const QString& v) const { set("compose_selected_id", v); }
  void set_compose_source(const QString& v) const { set("compose_source", v); }
  void set_compose_to(const QString& v) const { set("compose_to", v); }
  void set_confirm_input(const QString& v) const { set("confirm_input", v); }
  void set_confirm_passphrase_label(const QString& v) const { set("confirm_passphrase_label", v); }
  void set_current_page_body(const QString& v) const { set("current_page_body", v); }
  void set_current_page_title(const QString& v) const { set("current_page_title", v); }
  void set_dashboard_inbox_alert(const QString& v) const { set("dashboard_inbox_alert", v); }
  void set_detail_created(const QString& v) const { set("detail_created", v); }
  void set_detail_icon(const QString& v) const { set("detail_icon", v); }
  void set_detail_id(const QString& v) const { set("detail_id", v); }
  void set_detail_json(const QString& v) const { set("detail_json", v); }
  void set_detail_kind(const QString& v) const { set("detail_kind", v); }
  void set_detail_kind_label(const QString& v) const { set("detail_kind_label", v); }
  void set_detail_narrative(const QString& v) const { set("detail_narrative", v); }
  void set_detail_org_id(const QString& v) const { set("detail_org_id", v); }
  void set_detail_source(const QString& v) const { set("detail_source", v); }
  void set_detail_status(const QString& v) const { set("detail_status", v); }
  void set_detail_text(const QString& v) const { set("detail_text", v); }
  void set_detail_title(const QString& v) const { set("detail_title", v); }
  void set_detail_updated(const QString& v) const { set("detail_updated", v); }
  void set_detail_view(const QString& v) const { set("detail_view", v); }
  void set_detail_visage_ref(const QString& v) const { set("detail_visage_ref", v); }
  void set_diagnostics_line(const QString& v) const { set("diagnostics_line", v); }
  void set_edit_description(const QString& v) const { set("edit_description", v); }
  void set_edit_source(const QString& v) const { set("edit_source", v); }
  void set_edit_tags(const QString& v) const { set("edit_tags", v); }
  void set_edit_title(const QString& v) const { set("edit_title", v); }
  void set_export_status(const QString& v) const { set("export_status", v); }
  void set_feedback_contact(const QString& v) const { set("feedback_contact", v); }
  void set_feedback_history(const QString& v) const { set("feedback_history", v); }
  void set_feedback_message(const QString& v) const { set("feedback_message", v); }
  void set_feedback_status(const QString& v) const { set("feedback_status", v); }
  void set_footer_status(const QString& v) const { set("footer_status", v); }
  void set_inbox_count_text(const QString& v) const { set("inbox_count_text", v); }
  void set_inbox_detail_content(const QString& v) const { set("inbox_detail_content", v); }
  void set_inbox_detail_date(const QString& v) const { set("inbox_detail_date", v); }
  void set_inbox_detail_kind(const QString& v) const { set("inbox_detail_kind", v); }
  void set_inbox_detail_source(const QString& v) const { set("inbox_detail_source", v); }
  void set_inbox_detail_tags(const QString& v) const { set("inbox_detail_tags", v); }
  void set_inbox_detail_title(const QString& v) const { set("inbox_detail_title", v); }
  void set_inbox_selected_id(const QString& v) const { set("inbox_selected_id", v); }
  void set_inbox_tab(const QString& v) const { set("inbox_tab", v); }
  void set_language_status(const QString& v) const { set("language_status", v); }
  void set_lock_action_label(const QString& v) const { set("lock_action_label", v); }
  void set_memories_filter(const QString& v) const { set("memories_filter", v); }
  void set_memories_list_title(const QString& v) const { set("memories_list_title", v); }
  void set_new_memory_description(const QString& v) const { set("new_memory_description", v); }
  void set_new_memory_kind(const QString& v) const { set("new_memory_kind", v); }
  void set_new_memory_source(const QString& v) const { set("new_memory_source", v); }
  void set_new_memory_status(const QString& v) const { set("new_memory_status", v); }
  void set_new_memory_tags(const QString& v) const { set("new_memory_tags", v); }
  void set_new_memory_title(const QString& v) const { set("new_memory_title", v); }
  void set_owner_display_name(const QString& v) const { set("owner_display_name", v); }
  void set_owner_initials(const QString& v) const { set("owner_initials", v); }
  void set_owner_name(const QString& v) const { set("owner_name", v); }
  void set_passphrase_input(const QString& v) const { set("passphrase_input", v); }
  void set_passphrase_label(const QString& v) const { set("passphrase_label", v); }
  void set_primary_action_label(const QString& v) const { set("primary_action_label", v); }
  void set_privacy_labels(const QString& v) const { set("privacy_labels", v); }
  void set_record_readiness(const QString& v) const { set("record_readiness", v); }
  void set_record_summary(const QString& v) const { set("record_summary", v); }
  void set_runtime_detail(const QString& v) const { set("runtime_detail", v); }
  void set_runtime_message(const QString& v) const { set("runtime_message", v); }
  void set_runtime_title(const QString& v) const { set("runtime_title", v); }
  void set_stat_achievement(const QString& v) const { set("stat_achievement", v); }
  void set_stat_aspiration(const QString& v) const { set("stat_aspiration", v); }
  void set_stat_connection(const QString& v) const { set("stat_connection", v); }
  void set_stat_evidence(const QString& v) const { set("stat_evidence", v); }
  void set_stat_reflection(const QString& v) const { set("stat_reflection", v); }
  void set_stat_snapshot(const QString& v) const { set("stat_snapshot", v); }
  void set_stat_total(const QString& v) const { set("stat_total", v); }
  void set_tour_step_label(const QString& v) const { set("tour_step_label", v); }
  void set_tour_text(const QString& v) const { set("tour_text", v); }
  void set_trust_line(const QString& v) const { set("trust_line", v); }
  void set_vault_header(const QString& v) const { set("vault_header", v); }
  void set_vault_id_line(const QString& v) const { set("vault_id_line", v); }
  void set_workflow_summary(const QString& v) const { set("workflow_summary", v); }
  void set_workspace_lanes_text(const QString& v) const { set("workspace_lanes_text", v); }
  void set_workspace_summary(const QString& v) const { set("workspace_summary", v); }
  // Flags.
  void set_activity_has_entries(bool v) const { set("activity_has_entries", v); }
  void set_detail_confirm_delete(bool v) const { set("detail_confirm_delete", v); }
  void set_detail_open(bool v) const { set("detail_open", v); }
  void set_detail_status_visible(bool v) const { set("detail_status_visible", v); }
  void set_export_done(bool v) const { set("export_done", v); }
  void set_feedback_status_error(bool v) const { set("feedback_status_error", v); }
  void set_needs_vault(bool v) const { set("needs_vault", v); }
  void set_new_memory_error(bool v) const { set("new_memory_error", v); }
  void set_show_lock_action(bool v) const { set("show_lock_action", v); }
  void set_show_passphrase(bool v) const { set("show_passphrase", v); }
  void set_show_primary_action(bool v) const { set("show_primary_action", v); }
  void set_tour_active(bool v) const { set("tour_active", v); }
  void set_vault_unlocked(bool v) const { set("vault_unlocked", v); }
  // Integers.
  void set_about_selected_package(int v) const { set("about_selected_package", v); }
  void set_activity_count(int v) const { set("activity_count", v); }
  void set_feedback_category(int v) const { set("feedback_category", v); }
  void set_inbox_selected_index(int v) const { set("inbox_selected_index", v); }
  void set_remove_memory_count(int v) const { set("remove_memory_count", v); }
  void set_sharing_private_count(int v) const { set("sharing_private_count", v); }
  void set_sharing_revoked_count(int v) const { set("sharing_revoked_count", v); }
  void set_sharing_shared_count(int v) const { set("sharing_shared_count", v); }
  void set_tour_step(int v) const { set("tour_step", v); }
  void set_tour_total(int v) const { set("tour_total", v); }
  // Lists, each replaced whole.
  void set_activity_rows(const std::vector<ActivityRow>& rows) const { set("activity_rows", to_variant_list(rows)); }
  void set_compose_items(const std::vector<MemoryRow>& rows) const { set("compose_items", to_variant_list(rows)); }
  void set_detail_courses(const std::vector<AchievementRow>& rows) const { set("detail_courses", to_variant_list(rows)); }
  void set_detail_fields(const std::vector<DetailFieldRow>& rows) const { set("detail_fields", to_variant_list(rows)); }
  void set_detail_reflection_fields(const std::vector<DetailFieldRow>& rows) const { set("detail_reflection_fields", to_variant_list(rows)); }
  void set_detail_scores(const std::vector<SnapshotRow>& rows) const { set("detail_scores", to_variant_list(rows)); }
  void set_exchange_packages(const std::vector<ExchangePackageRow>& rows) const { set("exchange_packages", to_variant_list(rows)); }
  void set_inbox_items(const std::vector<InboxRow>& rows) const { set("inbox_items", to_variant_list(rows)); }
  void set_memory_rows(const std::vector<MemoryRow>& rows) const { set("memory_rows", to_variant_list(rows)); }
  void set_outbound_items(const std::vector<OutboundRow>& rows) const { set("outbound_items", to_variant_list(rows)); }
  void set_recent_memories(const std::vector<MemoryRow>& rows) const { set("recent_memories", to_variant_list(rows)); }
  void set_record_artifacts(const std::vector<ArtifactRow>& rows) const { set("record_artifacts", to_variant_list(rows)); }
  void set_record_intents(const std::vector<IntentRow>& rows) const { set("record_intents", to_variant_list(rows)); }
  void set_record_signals(const std::vector<SignalRow>& rows) const { set("record_signals", to_variant_list(rows)); }
  void set_removal_kinds(const std::vector<RemovalKindRow>& rows) const { set("removal_kinds", to_variant_list(rows)); }
  void set_sharing_rules(const std::vector<SharingRow>& rows) const { set("sharing_rules", to_variant_list(rows)); }
  void set_detail_tags(const QStringList& v) const { set("detail_tags", to_variant_list(v)); }
  void set_feedback_categories(const QStringList& v) const { set("feedback_categories", to_variant_list(v)); }
  // Values the window writes itself or the handlers read back.
  QString get_about_active_tab() const { return get_text("about_active_tab"); }
  int get_about_selected_package() const { return get_int("about_selected_package"); }
  QString get_active_page() const { return get_text("active_page"); }
  QString get_compose_note() const { return get_text("compose_note"); }
  QString get_compose_selected_id() const { return get_text("compose_selected_id"); }
  QString get_compose_source() const { return get_text("compose_source"); }
  QString get_compose_to() const { return get_text("compose_to"); }
  QString get_confirm_input() const { return get_text("confirm_input"); }
  bool get_detail_confirm_delete() const { return get_bool("detail_confirm_delete"); }
  QString get_detail_id() const { return get_text("detail_id"); }
  bool get_detail_open() const { return get_bool("detail_open"); }
  QString get_edit_description() const { return get_text("edit_description"); }
  QString get_edit_source() const { return get_text("edit_source"); }
  QString get_edit_tags() const { return get_text("edit_tags"); }
  QString get_edit_title() const { return get_text("edit_title"); }
  int get_feedback_category() const { return get_int("feedback_category"); }
  QString get_feedback_contact() const { return get_text("feedback_contact"); }
  QString get_feedback_message() const { return get_text("feedback_message"); }
  QString get_inbox_selected_id() const { return get_text("inbox_selected_id"); }
  int get_inbox_selected_index() const { return get_int("inbox_selected_index"); }
  QString get_inbox_tab() const { return get_text("inbox_tab"); }
  QString get_memories_filter() const { return get_text("memories_filter"); }
  bool get_needs_vault() const { return get_bool("needs_vault"); }
  QString get_new_memory_description() const { return get_text("new_memory_description"); }
  QString get_new_memory_kind() const { return get_text("new_memory_kind"); }
  QString get_new_memory_source() const { return get_text("new_memory_source"); }
  QString get_new_memory_tags() const { return get_text("new_memory_tags"); }
  QString get_new_memory_title() const { return get_text("new_memory_title"); }
  QString get_passphrase_input() const { return get_text("passphrase_input"); }
  bool get_tour_active() const { return get_bool("tour_active"); }
  int get_tour_step() const { return get_int("tour_step"); }
  int get_tour_total() const { return get_int("tour_total"); }
  bool get_vault_unlocked() const { return get_bool("vault_unlocked"); }

 private:
  QPointer<QObject> root_;
};

// The root property holding the translated text of a key: the key without its "ui." prefix,
// dots turned into underscores ("ui.nav.home" gives "nav_home").
QString property_name_for_key(std::string_view key);

// How a failed name check is reported; tests install a handler that fails the test. Returns
// the previous handler; an empty handler restores the logged error.
using NameErrorHandler = std::function<void(const QString& message)>;
NameErrorHandler set_name_error_handler(NameErrorHandler handler);

}  // namespace kw::ui
