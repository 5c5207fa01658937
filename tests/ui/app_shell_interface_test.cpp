// The window's public interface: every property with its type and default, every callback with
// its arguments, every accessor of the handle, the inner callbacks, the weak handle, and the
// row records as the window's lists see them.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/log.h"
#include "support/qml_harness.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/rows.h"

namespace kw {
namespace {

using ui::AppShell;

// How a property is declared: Text as QString, Flag as bool, Integer as int, and List as a var
// holding a list (see meta_type_of).
enum class Kind { Text, Flag, Integer, List };

// One expected property: its name in the window, its declared kind, and the value it holds right
// after loading.
struct PropertyCase {
  const char* name;
  Kind kind;
  QVariant initial;
};

// One expected signal: its name and its exact parameter types, in order.
struct CallbackCase {
  const char* name;
  std::vector<QMetaType::Type> args;
};

// Translated texts, one per key; every one starts empty.
const char* const kKeyedTexts[] = {
    "about_col_category", "about_col_package", "about_col_scopes", "about_endpoint_body",
    "about_endpoint_label", "about_exchange_title", "about_manifest_body", "about_manifest_title",
    "about_mission_body", "about_mission_title", "about_support_contact", "about_support_title",
    "about_tab_connections", "about_tab_manifest", "about_tab_principles", "about_tab_support",
    "activity_clear_label", "activity_col_device", "activity_col_outcome",
    "activity_col_reference", "activity_col_source", "activity_col_time", "activity_empty",
    "activity_hint", "activity_title", "dashboard_inbox_detail", "dashboard_lock",
    "dashboard_quick_actions", "dashboard_quick_activity", "dashboard_quick_memories",
    "dashboard_quick_profile", "dashboard_quick_settings", "dashboard_view_all",
    "dashboard_recent_activity_empty", "dashboard_recent_activity", "evidence_empty",
    "feedback_message_placeholder", "feedback_hint", "feedback_title", "feedback_save_label",
    "feedback_category_label", "feedback_contact_label", "feedback_contact_placeholder",
    "feedback_history_label", "feedback_message_label", "footer_links", "footer_quit",
    "inbox_accept_all", "inbox_accept_into_vault", "inbox_compose_memories",
    "inbox_compose_no_items", "inbox_compose_note", "inbox_compose_note_placeholder",
    "inbox_compose_nothing_selected", "inbox_compose_send", "inbox_compose_share_from",
    "inbox_compose_story", "inbox_compose_to", "inbox_compose_to_placeholder", "inbox_empty",
    "inbox_empty_title", "inbox_from", "inbox_outbound_empty", "inbox_outbound_to_prefix",
    "inbox_reject", "inbox_tab_compose", "inbox_tab_inbound", "inbox_tab_outbound", "inbox_accept",
    "inbox_back", "kind_achievement", "kind_evidence", "kind_reflection", "kind_aspiration",
    "kind_snapshot", "kind_connection", "kind_all", "language_option_en", "language_option_es",
    "language_option_fr", "language_option_de", "language_title", "language_hint",
    "language_selected", "memories_add_title", "memories_field_title",
    "memories_placeholder_title", "memories_field_description", "memories_placeholder_description",
    "memories_field_kind", "memories_option_achievement", "memories_option_evidence",
    "memories_option_reflection", "memories_option_aspiration", "memories_option_snapshot",
    "memories_option_connection", "memories_field_source", "memories_placeholder_source",
    "memories_field_tags", "memories_placeholder_tags", "memories_store_button", "memory_empty",
    "nav_home", "nav_memories", "nav_record", "nav_inbox", "nav_sharing", "nav_activity",
    "nav_about", "nav_feedback", "nav_settings", "nav_evidence", "page_about_body",
    "page_inbox_title", "page_memories_body", "page_record_title", "page_record_body",
    "record_artifacts_empty", "record_artifacts_title", "record_direction_title",
    "record_intents_empty", "record_readiness_prefix", "record_reflect_label",
    "record_signals_empty", "record_signals_title", "record_unverified_label",
    "record_update_label", "record_verified_label", "record_empty", "remove_title",
    "remove_warning", "remove_step1_title", "remove_step1_hint", "remove_step1_button",
    "remove_step2_title", "remove_step2_memories_label", "remove_step3_title",
    "remove_step3_button", "remove_step4_title", "remove_step4_hint", "remove_step4_button",
    "remove_delete_kind_button", "remove_confirm_label", "remove_cancel_label", "section_privacy",
    "section_runtime", "section_trust", "section_workflow", "section_workspaces", "settings_title",
    "settings_body", "settings_privacy_section", "settings_privacy_section_hint",
    "settings_apps_section", "settings_apps_section_hint", "settings_passphrase_section",
    "settings_passphrase_section_hint", "settings_export_section", "settings_export_section_hint",
    "settings_remove_section", "settings_remove_section_hint", "settings_remove_open",
    "sharing_overview_title", "sharing_rules_title", "sharing_label_private",
    "sharing_label_shared", "sharing_label_revoked", "sharing_empty", "sharing_summary",
    "shell_title", "signin_title", "signin_hint", "tagline", "version",
};

// Every property that is not a keyed text, with its default. For List entries the initial value
// goes unused, because list defaults are only checked to be empty.
const PropertyCase kProperties[] = {
    {"about_active_tab", Kind::Text, QStringLiteral("support")},
    {"about_version", Kind::Text, QStringLiteral("")},
    {"active_page", Kind::Text, QStringLiteral("")},
    {"activity_has_entries", Kind::Flag, false},
    {"activity_count", Kind::Integer, 0},
    {"activity_rows", Kind::List, QVariantList{}},
    {"compose_items", Kind::List, QVariantList{}},
    {"compose_note", Kind::Text, QStringLiteral("")},
    {"compose_selected_id", Kind::Text, QStringLiteral("")},
    {"compose_source", Kind::Text, QStringLiteral("memories")},
    {"compose_to", Kind::Text, QStringLiteral("")},
    {"confirm_passphrase_label", Kind::Text, QStringLiteral("")},
    {"current_page_body", Kind::Text, QStringLiteral("")},
    {"current_page_title", Kind::Text, QStringLiteral("")},
    {"owner_name", Kind::Text, QStringLiteral("")},
    {"detail_fields", Kind::List, QVariantList{}},
    {"detail_view", Kind::Text, QStringLiteral("")},
    {"detail_courses", Kind::List, QVariantList{}},
    {"detail_created", Kind::Text, QStringLiteral("")},
    {"detail_kind", Kind::Text, QStringLiteral("")},
    {"detail_json", Kind::Text, QStringLiteral("")},
    {"detail_text", Kind::Text, QStringLiteral("")},
    {"detail_icon", Kind::Text, QStringLiteral("")},
    {"detail_kind_label", Kind::Text, QStringLiteral("")},
    {"detail_id", Kind::Text, QStringLiteral("")},
    {"detail_org_id", Kind::Text, QStringLiteral("")},
    {"detail_reflection_fields", Kind::List, QVariantList{}},
    {"detail_narrative", Kind::Text, QStringLiteral("")},
    {"detail_visage_ref", Kind::Text, QStringLiteral("")},
    {"detail_confirm_delete", Kind::Flag, false},
    {"detail_status_visible", Kind::Flag, false},
    {"detail_scores", Kind::List, QVariantList{}},
    {"detail_source", Kind::Text, QStringLiteral("")},
    {"detail_status", Kind::Text, QStringLiteral("")},
    {"detail_tags", Kind::List, QVariantList{}},
    {"detail_title", Kind::Text, QStringLiteral("")},
    {"detail_updated", Kind::Text, QStringLiteral("")},
    {"detail_open", Kind::Flag, false},
    {"diagnostics_line", Kind::Text, QStringLiteral("")},
    {"exchange_packages", Kind::List, QVariantList{}},
    {"feedback_category", Kind::Integer, 0},
    {"feedback_categories", Kind::List, QVariantList{}},
    {"feedback_contact", Kind::Text, QStringLiteral("")},
    {"feedback_history", Kind::Text, QStringLiteral("No feedback yet. Be the first!")},
    {"feedback_message", Kind::Text, QStringLiteral("")},
    {"feedback_status_error", Kind::Flag, false},
    {"feedback_status", Kind::Text, QStringLiteral("")},
    {"footer_status", Kind::Text, QStringLiteral("")},
    {"dashboard_inbox_alert", Kind::Text, QStringLiteral("")},
    {"inbox_count_text", Kind::Text, QStringLiteral("")},
    {"inbox_detail_content", Kind::Text, QStringLiteral("")},
    {"inbox_detail_date", Kind::Text, QStringLiteral("")},
    {"inbox_detail_kind", Kind::Text, QStringLiteral("")},
    {"inbox_detail_source", Kind::Text, QStringLiteral("")},
    {"inbox_detail_tags", Kind::Text, QStringLiteral("")},
    {"inbox_detail_title", Kind::Text, QStringLiteral("")},
    {"inbox_items", Kind::List, QVariantList{}},
    {"inbox_selected_id", Kind::Text, QStringLiteral("")},
    {"inbox_selected_index", Kind::Integer, -1},
    {"inbox_tab", Kind::Text, QStringLiteral("inbound")},
    {"language_status", Kind::Text, QStringLiteral("")},
    {"memories_filter", Kind::Text, QStringLiteral("all")},
    {"new_memory_description", Kind::Text, QStringLiteral("")},
    {"new_memory_error", Kind::Flag, false},
    {"new_memory_kind", Kind::Text, QStringLiteral("achievement")},
    {"new_memory_status", Kind::Text, QStringLiteral("")},
    {"new_memory_source", Kind::Text, QStringLiteral("manual")},
    {"new_memory_tags", Kind::Text, QStringLiteral("")},
    {"new_memory_title", Kind::Text, QStringLiteral("")},
    {"memory_rows", Kind::List, QVariantList{}},
    {"memories_list_title", Kind::Text, QStringLiteral("")},
    {"outbound_items", Kind::List, QVariantList{}},
    {"passphrase_label", Kind::Text, QStringLiteral("")},
    {"primary_action_label", Kind::Text, QStringLiteral("")},
    {"privacy_labels", Kind::Text, QStringLiteral("")},
    {"recent_memories", Kind::List, QVariantList{}},
    {"record_artifacts", Kind::List, QVariantList{}},
    {"owner_initials", Kind::Text, QStringLiteral("")},
    {"owner_display_name", Kind::Text, QStringLiteral("")},
    {"record_intents", Kind::List, QVariantList{}},
    {"record_readiness", Kind::Text, QStringLiteral("")},
    {"record_signals", Kind::List, QVariantList{}},
    {"record_summary", Kind::Text, QStringLiteral("")},
    {"export_done", Kind::Flag, false},
    {"export_error", Kind::Flag, false},
    {"destroy_status", Kind::Text, QStringLiteral("")},
    {"delete_kind_status", Kind::Text, QStringLiteral("")},
    {"delete_all_status", Kind::Text, QStringLiteral("")},
    {"removal_kinds", Kind::List, QVariantList{}},
    {"export_status", Kind::Text, QStringLiteral("")},
    {"remove_memory_count", Kind::Integer, 0},
    {"runtime_detail", Kind::Text, QStringLiteral("")},
    {"runtime_message", Kind::Text, QStringLiteral("")},
    {"runtime_title", Kind::Text, QStringLiteral("")},
    {"lock_action_label", Kind::Text, QStringLiteral("")},
    {"about_selected_package", Kind::Integer, -1},
    {"sharing_private_count", Kind::Integer, 0},
    {"sharing_revoked_count", Kind::Integer, 0},
    {"sharing_rules", Kind::List, QVariantList{}},
    {"sharing_shared_count", Kind::Integer, 0},
    {"needs_vault", Kind::Flag, false},
    {"show_passphrase", Kind::Flag, false},
    {"show_primary_action", Kind::Flag, false},
    {"show_lock_action", Kind::Flag, false},
    {"stat_achievement", Kind::Text, QStringLiteral("")},
    {"stat_aspiration", Kind::Text, QStringLiteral("")},
    {"stat_connection", Kind::Text, QStringLiteral("")},
    {"stat_evidence", Kind::Text, QStringLiteral("")},
    {"stat_reflection", Kind::Text, QStringLiteral("")},
    {"stat_snapshot", Kind::Text, QStringLiteral("")},
    {"stat_total", Kind::Text, QStringLiteral("")},
    {"tour_active", Kind::Flag, false},
    {"tour_text", Kind::Text, QStringLiteral("")},
    {"tour_step", Kind::Integer, 0},
    {"tour_step_label", Kind::Text, QStringLiteral("")},
    {"tour_total", Kind::Integer, 8},
    {"trust_line", Kind::Text, QStringLiteral("")},
    {"vault_header", Kind::Text, QStringLiteral("")},
    {"vault_id_line", Kind::Text, QStringLiteral("")},
    {"vault_unlocked", Kind::Flag, false},
    {"workflow_summary", Kind::Text, QStringLiteral("")},
    {"workspace_lanes_text", Kind::Text, QStringLiteral("")},
    {"workspace_summary", Kind::Text, QStringLiteral("")},
    {"passphrase_input", Kind::Text, QStringLiteral("")},
    {"confirm_input", Kind::Text, QStringLiteral("")},
    {"edit_title", Kind::Text, QStringLiteral("")},
    {"edit_description", Kind::Text, QStringLiteral("")},
    {"edit_tags", Kind::Text, QStringLiteral("")},
    {"edit_source", Kind::Text, QStringLiteral("")},
};

// Every signal the window declares, including the inner ones listed in kInnerCallbacks.
const CallbackCase kCallbacks[] = {
    {"clear_activity", {}},
    {"compose_source_selected", {QMetaType::QString}},
    {"send_message", {}},
    {"close_memory_detail", {}},
    {"delete_memory", {}},
    {"ask_delete_memory", {}},
    {"save_memory_detail", {}},
    {"end_tour_clicked", {}},
    {"next_tour_clicked", {}},
    {"prev_tour_clicked", {}},
    {"submit_feedback", {}},
    {"accept_inbox_item", {QMetaType::QString}},
    {"accept_all_inbox", {}},
    {"reject_inbox_item", {QMetaType::QString}},
    {"select_inbox_item", {QMetaType::Int}},
    {"open_memory", {QMetaType::QString}},
    {"submit_passphrase", {QMetaType::QString}},
    {"exit_app", {}},
    {"open_artifact", {QMetaType::Int}},
    {"reflect", {}},
    {"update_intent", {}},
    {"close_detail_clicked", {}},
    {"confirm_delete_clicked", {}},
    {"delete_clicked", {}},
    {"save_clicked", {}},
    {"delete_all_memories", {}},
    {"delete_kind", {QMetaType::Int}},
    {"destroy_vault", {}},
    {"export_memories", {}},
    {"lock_vault", {}},
    {"change_locale", {QMetaType::QString}},
    {"filter_memories", {QMetaType::QString}},
    {"navigate", {QMetaType::QString}},
    {"store_memory", {}},
    {"toggle_share", {QMetaType::Int}},
    {"end_tour", {}},
    {"tour_next", {}},
    {"tour_prev", {}},
    {"start_tour", {}},
};

// The callbacks the window answers itself, each with the one callback it raises.
const std::pair<const char*, const char*> kInnerCallbacks[] = {
    {"end_tour_clicked", "end_tour"},
    {"next_tour_clicked", "tour_next"},
    {"prev_tour_clicked", "tour_prev"},
    {"close_detail_clicked", "close_memory_detail"},
    {"confirm_delete_clicked", "delete_memory"},
    {"delete_clicked", "ask_delete_memory"},
    {"save_clicked", "save_memory_detail"},
};

// Compares by content, so a name taken from another table with the same text still matches.
bool is_inner(const char* name) {
  for (const auto& [inner, raised] : kInnerCallbacks) {
    if (std::string(inner) == name) return true;
  }
  return false;
}

// List properties are declared as var, whose meta type is QVariant, although the values they hold
// are QVariantList. The final return only follows a Kind outside the enum.
QMetaType meta_type_of(Kind kind) {
  switch (kind) {
    case Kind::Text: return QMetaType::fromType<QString>();
    case Kind::Flag: return QMetaType::fromType<bool>();
    case Kind::Integer: return QMetaType::fromType<int>();
    case Kind::List: return QMetaType::fromType<QVariant>();
  }
  return {};
}

// Evaluates expression in the root's QML context with root as the scope object, so bare property
// names resolve to the window's. An evaluation error adds a non-fatal failure, but the value is
// still returned.
QVariant eval(QObject* root, const QString& expression) {
  QQmlExpression expr(qmlContext(root), root, expression);
  QVariant value = expr.evaluate();
  EXPECT_FALSE(expr.hasError()) << expr.error().toString().toStdString();
  return value;
}

// Each test gets a freshly loaded AppShell window.
class AppShellInterface : public ::testing::Test {
 protected:
  // Declared before h_, so it exists before the window loads and is destroyed after the window
  // goes.
  test::FailOnWindowNameError fail_on_name_error_;
  test::QmlHarness h_{"AppShell"};
};

TEST_F(AppShellInterface, DeclaresEveryPropertyWithItsTypeAndDefault) {
  ASSERT_TRUE(h_.loaded());
  const AppShell shell = h_.shell();
  const QMetaObject* meta = h_.root()->metaObject();
  // A failed ASSERT inside the lambda returns only from the lambda, so one missing property does
  // not stop the remaining names from being checked.
  auto check = [&](const char* name, Kind kind, const QVariant& initial) {
    SCOPED_TRACE(name);
    const int index = meta->indexOfProperty(name);
    ASSERT_GE(index, 0) << "the window has no property " << name;
    const QMetaProperty property = meta->property(index);
    // Each property must be writable, since the accessor test and the program set them from
    // outside.
    EXPECT_TRUE(property.isWritable());
    EXPECT_EQ(property.metaType(), meta_type_of(kind)) << property.typeName();
    // Read through the handle, the same path the program uses.
    const QVariant value = shell.get(name);
    // Lists are compared by type and emptiness, since the declared meta type is QVariant while the
    // held value must be a QVariantList.
    if (kind == Kind::List) {
      EXPECT_EQ(value.metaType(), QMetaType::fromType<QVariantList>()) << value.typeName();
      EXPECT_TRUE(value.toList().isEmpty());
    } else {
      EXPECT_EQ(value, initial) << value.toString().toStdString();
    }
  };
  // Keyed texts all default to a null QString, which compares equal to an empty one.
  for (const char* name : kKeyedTexts) check(name, Kind::Text, QString());
  for (const PropertyCase& c : kProperties) check(c.name, c.kind, c.initial);
}

// Scans every method, inherited ones included, so two signals with the same name, such as an
// overload, fail the exactly-one check.
TEST_F(AppShellInterface, DeclaresEveryCallbackWithItsArguments) {
  ASSERT_TRUE(h_.loaded());
  const QMetaObject* meta = h_.root()->metaObject();
  for (const CallbackCase& c : kCallbacks) {
    SCOPED_TRACE(c.name);
    std::vector<QMetaMethod> found;
    for (int i = 0; i < meta->methodCount(); ++i) {
      const QMetaMethod m = meta->method(i);
      if (m.methodType() == QMetaMethod::Signal && m.name() == c.name) found.push_back(m);
    }
    ASSERT_EQ(found.size(), 1u) << "expected exactly one callback " << c.name;
    // Asserted before the loop, so parameterType is never asked for an index past the count.
    ASSERT_EQ(found[0].parameterCount(), static_cast<int>(c.args.size()));
    for (size_t i = 0; i < c.args.size(); ++i) {
      EXPECT_EQ(found[0].parameterType(static_cast<int>(i)), c.args[i]);
    }
  }
}

TEST(AppShellNames, KeyedTextPropertiesAreNamedAfterTheirKeys) {
  EXPECT_EQ(ui::property_name_for_key("ui.nav.home"), "nav_home");
  EXPECT_EQ(ui::property_name_for_key("ui.about.col.category"), "about_col_category");
  EXPECT_EQ(ui::property_name_for_key("ui.tagline"), "tagline");
  EXPECT_EQ(ui::property_name_for_key("ui.page.record.body"), "page_record_body");
}

// One accessor: it runs the accessor and returns what it reached, to compare with `expected`.
struct AccessorCase {
  // The property name, also used as the trace label.
  const char* property;
  // Runs the accessor on the shared handle and returns what it reads back.
  std::function<QVariant(const AppShell&)> run;
  QVariant expected;
};

// Writes through the typed setter and reads through the generic get. A setter wired to another
// property leaves this one at its default, so the comparison fails. The probe text carries the
// name, so two setters sharing one property also differ.
#define TEXT_SETTER(n)                                                                 \
  AccessorCase{#n, [](const AppShell& s) { s.set_##n(QStringLiteral("probe " #n)); return s.get(#n); }, \
               QStringLiteral("probe " #n)}
// Flags are written as true, which differs from every flag default in kProperties.
#define FLAG_SETTER(n) \
  AccessorCase{#n, [](const AppShell& s) { s.set_##n(true); return s.get(#n); }, true}
// 42 differs from every integer default in kProperties (0, -1 and 8).
#define INT_SETTER(n) \
  AccessorCase{#n, [](const AppShell& s) { s.set_##n(42); return s.get(#n); }, 42}
// Writes one default Row and compares the keys of the map that comes back with Row's own keys. A
// list of any other size yields an invalid QVariant, and a setter that converts with another row
// type yields different keys.
#define LIST_SETTER(n, Row)                                                          \
  AccessorCase{#n,                                                                   \
               [](const AppShell& s) {                                               \
                 s.set_##n({ui::Row{}});                                             \
                 const QVariantList list = s.get(#n).toList();                       \
                 return list.size() == 1 ? QVariant(list[0].toMap().keys()) : QVariant(); \
               },                                                                    \
               QVariant(ui::Row{}.to_variant().keys())}
// For lists of plain texts: one string goes in, and a QVariantList holding that string comes out.
#define TEXTS_SETTER(n)                                                                \
  AccessorCase{#n, [](const AppShell& s) { s.set_##n({QStringLiteral("probe")}); return s.get(#n); }, \
               QVariantList{QStringLiteral("probe")}}
// The reverse direction: writes by name and reads through the typed getter, wrapped in QVariant so
// that all cases share one comparison.
#define TEXT_GETTER(n)                                                                 \
  AccessorCase{#n, [](const AppShell& s) { s.set(#n, QStringLiteral("read " #n)); return QVariant(s.get_##n()); }, \
               QStringLiteral("read " #n)}
#define FLAG_GETTER(n) \
  AccessorCase{#n, [](const AppShell& s) { s.set(#n, true); return QVariant(s.get_##n()); }, true}
#define INT_GETTER(n) \
  AccessorCase{#n, [](const AppShell& s) { s.set(#n, 42); return QVariant(s.get_##n()); }, 42}

TEST_F(AppShellInterface, EveryAccessorReachesItsOwnProperty) {
  ASSERT_TRUE(h_.loaded());
  // All cases run in order against the same window. Text probes carry the property name, so an
  // earlier text write cannot satisfy a later text check.
  const AccessorCase cases[] = {
    TEXT_SETTER(about_active_tab),
    TEXT_SETTER(about_version),
    TEXT_SETTER(active_page),
    TEXT_SETTER(compose_note),
    TEXT_SETTER(compose_selected_id),
    TEXT_SETTER(compose_source),
    TEXT_SETTER(compose_to),
    TEXT_SETTER(confirm_input),
    TEXT_SETTER(confirm_passphrase_label),
    TEXT_SETTER(current_page_body),
    TEXT_SETTER(current_page_title),
    TEXT_SETTER(dashboard_inbox_alert),
    TEXT_SETTER(detail_created),
    TEXT_SETTER(detail_icon),
    TEXT_SETTER(detail_id),
    TEXT_SETTER(detail_json),
    TEXT_SETTER(detail_kind),
    TEXT_SETTER(detail_kind_label),
    TEXT_SETTER(detail_narrative),
    TEXT_SETTER(detail_org_id),
    TEXT_SETTER(detail_source),
    TEXT_SETTER(detail_status),
    TEXT_SETTER(detail_text),
    TEXT_SETTER(detail_title),
    TEXT_SETTER(detail_updated),
    TEXT_SETTER(detail_view),
    TEXT_SETTER(detail_visage_ref),
    TEXT_SETTER(diagnostics_line),
    TEXT_SETTER(edit_description),
    TEXT_SETTER(edit_source),
    TEXT_SETTER(edit_tags),
    TEXT_SETTER(edit_title),
    TEXT_SETTER(export_status),
    TEXT_SETTER(feedback_contact),
    TEXT_SETTER(feedback_history),
    TEXT_SETTER(feedback_message),
    TEXT_SETTER(feedback_status),
    TEXT_SETTER(footer_status),
    TEXT_SETTER(inbox_count_text),
    TEXT_SETTER(inbox_detail_content),
    TEXT_SETTER(inbox_detail_date),
    TEXT_SETTER(inbox_detail_kind),
    TEXT_SETTER(inbox_detail_source),
    TEXT_SETTER(inbox_detail_tags),
    TEXT_SETTER(inbox_detail_title),
    TEXT_SETTER(inbox_selected_id),
    TEXT_SETTER(inbox_tab),
    TEXT_SETTER(language_status),
    TEXT_SETTER(lock_action_label),
    TEXT_SETTER(memories_filter),
    TEXT_SETTER(memories_list_title),
    TEXT_SETTER(new_memory_description),
    TEXT_SETTER(new_memory_kind),
    TEXT_SETTER(new_memory_source),
    TEXT_SETTER(new_memory_status),
    TEXT_SETTER(new_memory_tags),
    TEXT_SETTER(new_memory_title),
    TEXT_SETTER(owner_display_name),
    TEXT_SETTER(owner_initials),
    TEXT_SETTER(owner_name),
    TEXT_SETTER(passphrase_input),
    TEXT_SETTER(passphrase_label),
    TEXT_SETTER(primary_action_label),
    TEXT_SETTER(privacy_labels),
    TEXT_SETTER(record_readiness),
    TEXT_SETTER(record_summary),
    TEXT_SETTER(runtime_detail),
    TEXT_SETTER(runtime_message),
    TEXT_SETTER(runtime_title),
    TEXT_SETTER(stat_achievement),
    TEXT_SETTER(stat_aspiration),
    TEXT_SETTER(stat_connection),
    TEXT_SETTER(stat_evidence),
    TEXT_SETTER(stat_reflection),
    TEXT_SETTER(stat_snapshot),
    TEXT_SETTER(stat_total),
    TEXT_SETTER(tour_step_label),
    TEXT_SETTER(tour_text),
    TEXT_SETTER(trust_line),
    TEXT_SETTER(vault_header),
    TEXT_SETTER(vault_id_line),
    TEXT_SETTER(workflow_summary),
    TEXT_SETTER(workspace_lanes_text),
    TEXT_SETTER(workspace_summary),
    FLAG_SETTER(activity_has_entries),
    FLAG_SETTER(detail_confirm_delete),
    FLAG_SETTER(detail_open),
    FLAG_SETTER(detail_status_visible),
    FLAG_SETTER(export_done),
    FLAG_SETTER(feedback_status_error),
    FLAG_SETTER(needs_vault),
    FLAG_SETTER(new_memory_error),
    FLAG_SETTER(show_lock_action),
    FLAG_SETTER(show_passphrase),
    FLAG_SETTER(show_primary_action),
    FLAG_SETTER(tour_active),
    FLAG_SETTER(vault_unlocked),
    INT_SETTER(about_selected_package),
    INT_SETTER(activity_count),
    INT_SETTER(feedback_category),
    INT_SETTER(inbox_selected_index),
    INT_SETTER(remove_memory_count),
    INT_SETTER(sharing_private_count),
    INT_SETTER(sharing_revoked_count),
    INT_SETTER(sharing_shared_count),
    INT_SETTER(tour_step),
    INT_SETTER(tour_total),
    LIST_SETTER(activity_rows, ActivityRow),
    LIST_SETTER(compose_items, MemoryRow),
    LIST_SETTER(detail_courses, AchievementRow),
    LIST_SETTER(detail_fields, DetailFieldRow),
    LIST_SETTER(detail_reflection_fields, DetailFieldRow),
    LIST_SETTER(detail_scores, SnapshotRow),
    LIST_SETTER(exchange_packages, ExchangePackageRow),
    LIST_SETTER(inbox_items, InboxRow),
    LIST_SETTER(memory_rows, MemoryRow),
    LIST_SETTER(outbound_items, OutboundRow),
    LIST_SETTER(recent_memories, MemoryRow),
    LIST_SETTER(record_artifacts, ArtifactRow),
    LIST_SETTER(record_intents, IntentRow),
    LIST_SETTER(record_signals, SignalRow),
    LIST_SETTER(removal_kinds, RemovalKindRow),
    LIST_SETTER(sharing_rules, SharingRow),
    TEXTS_SETTER(detail_tags),
    TEXTS_SETTER(feedback_categories),
    TEXT_GETTER(about_active_tab),
    INT_GETTER(about_selected_package),
    TEXT_GETTER(active_page),
    TEXT_GETTER(compose_note),
    TEXT_GETTER(compose_selected_id),
    TEXT_GETTER(compose_source),
    TEXT_GETTER(compose_to),
    TEXT_GETTER(confirm_input),
    FLAG_GETTER(detail_confirm_delete),
    TEXT_GETTER(detail_id),
    FLAG_GETTER(detail_open),
    TEXT_GETTER(edit_description),
    TEXT_GETTER(edit_source),
    TEXT_GETTER(edit_tags),
    TEXT_GETTER(edit_title),
    INT_GETTER(feedback_category),
    TEXT_GETTER(feedback_contact),
    TEXT_GETTER(feedback_message),
    TEXT_GETTER(inbox_selected_id),
    INT_GETTER(inbox_selected_index),
    TEXT_GETTER(inbox_tab),
    TEXT_GETTER(memories_filter),
    FLAG_GETTER(needs_vault),
    TEXT_GETTER(new_memory_description),
    TEXT_GETTER(new_memory_kind),
    TEXT_GETTER(new_memory_source),
    TEXT_GETTER(new_memory_tags),
    TEXT_GETTER(new_memory_title),
    TEXT_GETTER(passphrase_input),
    FLAG_GETTER(tour_active),
    INT_GETTER(tour_step),
    INT_GETTER(tour_total),
    FLAG_GETTER(vault_unlocked),
  };
  const AppShell shell = h_.shell();
  for (const AccessorCase& c : cases) {
    SCOPED_TRACE(c.property);
    // The trace names the property when its accessor reaches the wrong one.
    EXPECT_EQ(c.run(shell), c.expected);
  }
}

TEST_F(AppShellInterface, AMisspeltNameFailsLoudlyAndCreatesNothing) {
  ASSERT_TRUE(h_.loaded());
  const AppShell shell = h_.shell();
  // Under tests a wrong name fails the test...
  EXPECT_NONFATAL_FAILURE(shell.set("nav_hoem", QStringLiteral("Home")), "nav_hoem");
  EXPECT_NONFATAL_FAILURE(shell.get("tour_stpe"), "tour_stpe");
  EXPECT_NONFATAL_FAILURE(shell.on("naviagte", [](const QVariantList&) {}), "naviagte");
  // A known name given a value of the wrong type is refused in the same way.
  EXPECT_NONFATAL_FAILURE(shell.set("tour_step", QStringLiteral("seven")), "tour_step");
  // No misspelt write left a dynamic property behind on the root.
  EXPECT_TRUE(h_.root()->dynamicPropertyNames().isEmpty());
  // The refused "seven" did not reach tour_step.
  EXPECT_EQ(shell.get_tour_step(), 0);

  // ...and in the program it is a logged error.
  ui::NameErrorHandler test_handler = ui::set_name_error_handler({});
  std::vector<log::Record> records;
  // Log records are captured in place of the usual sink for the single call below.
  log::Sink previous_sink = log::set_sink([&](const log::Record& r) { records.push_back(r); });
  // Besides logging, the refused write returns false.
  EXPECT_FALSE(shell.set("stat_totl", QStringLiteral("3")));
  // The sink and the handler are both restored before any ASSERT can end the test early, so later
  // tests get them back.
  log::set_sink(std::move(previous_sink));
  ui::set_name_error_handler(std::move(test_handler));
  // Exactly one error record, under the window's log target, naming the misspelt property.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Error);
  EXPECT_EQ(records[0].target, "keepwell::ui::app_shell");
  EXPECT_NE(records[0].message.find("stat_totl"), std::string::npos) << records[0].message;
}

// Counts raises of every public signal, then invokes each inner signal alone. Its mapped signal
// must be the only raise, exactly once: delete_clicked must give {ask_delete_memory: 1}, and a
// second or stray raise fails the map comparison.
TEST_F(AppShellInterface, EachInnerCallbackRaisesItsPublicCallbackOnce) {
  ASSERT_TRUE(h_.loaded());
  const AppShell shell = h_.shell();
  std::map<std::string, int> raised;
  for (const CallbackCase& c : kCallbacks) {
    // Inner signals get no counter, since invoking them is the action under test.
    if (is_inner(c.name)) continue;
    // The lambda keeps its own copy of the name to use as the map key.
    std::string name = c.name;
    ASSERT_TRUE(shell.on(c.name, [&raised, name](const QVariantList&) { ++raised[name]; }));
  }
  for (const auto& [inner, expected] : kInnerCallbacks) {
    SCOPED_TRACE(inner);
    // Cleared for each inner signal, so counts never carry over between cases.
    raised.clear();
    // Invoked by name; false would mean the root has no such invokable member.
    ASSERT_TRUE(QMetaObject::invokeMethod(h_.root(), inner));
    // Lets queued work run before counting.
    h_.process_events();
    EXPECT_EQ(raised, (std::map<std::string, int>{{expected, 1}}));
  }
}

// A single handler stores the arguments of each raise. Each signal is invoked with its declared
// argument type, and the handler must receive exactly that one value.
TEST_F(AppShellInterface, HandlersReceiveTheCallbackArguments) {
  ASSERT_TRUE(h_.loaded());
  const AppShell shell = h_.shell();
  QVariantList got;
  auto keep = [&got](const QVariantList& args) { got = args; };
  struct Case {
    const char* callback;
    QVariant arg;
  };
  const Case cases[] = {
      {"navigate", QStringLiteral("memories")},  {"open_memory", QStringLiteral("mem_1_2")},
      {"select_inbox_item", 3},                  {"toggle_share", 0},
      {"delete_kind", 5},                        {"change_locale", QStringLiteral("fr")},
      {"submit_passphrase", QStringLiteral("correct horse")},
      {"accept_inbox_item", QStringLiteral("item-9")},
  };
  // Every handler is registered before any signal is raised, so each raise reaches only its own
  // signal's handler.
  for (const Case& c : cases) ASSERT_TRUE(shell.on(c.callback, keep));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    got.clear();
    // Q_ARG must name the declared parameter type, so the type is chosen from the case's value:
    // int for indexes, QString otherwise.
    const bool sent = c.arg.metaType() == QMetaType::fromType<int>()
                          ? QMetaObject::invokeMethod(h_.root(), c.callback, Q_ARG(int, c.arg.toInt()))
                          : QMetaObject::invokeMethod(h_.root(), c.callback,
                                                      Q_ARG(QString, c.arg.toString()));
    ASSERT_TRUE(sent);
    EXPECT_EQ(got, QVariantList{c.arg});
  }
  // Preset so that an empty result proves the handler ran and received no arguments.
  got = {QStringLiteral("untouched")};
  ASSERT_TRUE(shell.on("lock_vault", keep));
  ASSERT_TRUE(QMetaObject::invokeMethod(h_.root(), "lock_vault"));
  EXPECT_TRUE(got.isEmpty());
}

// A write replaces all of a list's rows, and QML reads each row's fields by name.
TEST_F(AppShellInterface, ListsAreReplacedWholeAndReadByFieldInTheWindow) {
  ASSERT_TRUE(h_.loaded());
  const AppShell shell = h_.shell();
  QObject* root = h_.root();
  ui::MemoryRow first;
  first.title = QStringLiteral("First");
  first.item_id = QStringLiteral("mem_1");
  ui::MemoryRow second = first;
  second.title = QStringLiteral("Second");
  shell.set_memory_rows({first, second});
  EXPECT_EQ(eval(root, "memory_rows.length"), 2);
  // Two rows and then one: the second write replaces the list instead of appending to it.
  shell.set_memory_rows({second});
  EXPECT_EQ(eval(root, "memory_rows.length"), 1);
  EXPECT_EQ(eval(root, "memory_rows[0].title"), "Second");
  // second copied item_id from first.
  EXPECT_EQ(eval(root, "memory_rows[0].item_id"), "mem_1");

  ui::SharingRow rule;
  rule.level = QStringLiteral("Revoked");
  rule.level_color = QColor("#D44040");
  shell.set_sharing_rules({rule});
  // A QColor field reaches QML as a colour that prints in lower-case #rrggbb form.
  EXPECT_EQ(eval(root, "'' + sharing_rules[0].level_color"), "#d44040");

  // The count stays a number in QML: 6 + 1 gives 7, where a string would give "61".
  ui::RemovalKindRow kind{QStringLiteral("🏆"), QStringLiteral("Achievement"), 6};
  shell.set_removal_kinds({kind});
  EXPECT_EQ(eval(root, "removal_kinds[0].count + 1"), 7);

  ui::ExchangePackageRow package;
  package.starts_group = true;
  shell.set_exchange_packages({package});
  // Strict equality shows the flag arrives as a boolean, not as a string or a number.
  EXPECT_EQ(eval(root, "exchange_packages[0].starts_group === true"), true);

  shell.set_detail_tags({QStringLiteral("a"), QStringLiteral("b")});
  // Plain texts become a JS array, so join gives "a|b".
  EXPECT_EQ(eval(root, "detail_tags.join('|')"), "a|b");

  // An empty write leaves an empty list, not the previous rows.
  shell.set_memory_rows({});
  EXPECT_EQ(eval(root, "memory_rows.length"), 0);
}

// A list written again with equal rows leaves the window's list (and so the rows built from
// it) as it is; any other list, or a list the window wrote itself in between, goes through.
TEST_F(AppShellInterface, AnEqualListIsNotWrittenAgain) {
  ASSERT_TRUE(h_.loaded());
  const AppShell shell = h_.shell();
  QObject* root = h_.root();
  // Each spy counts the change signals of one list separately.
  QSignalSpy memory_rows(root, SIGNAL(memory_rowsChanged()));
  QSignalSpy sharing_rules(root, SIGNAL(sharing_rulesChanged()));
  ui::MemoryRow row;
  row.title = QStringLiteral("First");
  row.item_id = QStringLiteral("mem_1");
  ui::SharingRow rule;
  rule.level_color = QColor("#D44040");

  // One action with the change signals it must raise on each list.
  struct Step {
    const char* what;
    std::function<void()> act;
    int memory_rows_changes;
    int sharing_rules_changes;
  };
  // changed differs from row in one field only, and recoloured differs from rule in colour only.
  ui::MemoryRow changed = row;
  changed.summary = QStringLiteral("now with a summary");
  ui::SharingRow recoloured = rule;
  recoloured.level_color = QColor("#C9A84C");
  // Writing equal rows, by the typed setter or by name, raises nothing. One changed field, one
  // more row or an emptied list raises one change. A write to one list never raises the other's
  // signal.
  const Step steps[] = {
      {"first write", [&] { shell.set_memory_rows({row}); }, 1, 0},
      {"equal rows", [&] { shell.set_memory_rows({row}); }, 0, 0},
      {"equal rows by name", [&] { shell.set("memory_rows", ui::to_variant_list(std::vector{row})); }, 0, 0},
      {"one field changed", [&] { shell.set_memory_rows({changed}); }, 1, 0},
      {"one more row", [&] { shell.set_memory_rows({changed, row}); }, 1, 0},
      {"another list is its own", [&] { shell.set_sharing_rules({rule}); }, 0, 1},
      {"colour changed", [&] { shell.set_sharing_rules({recoloured}); }, 0, 1},
      {"colour equal", [&] { shell.set_sharing_rules({recoloured}); }, 0, 0},
      {"emptied", [&] { shell.set_memory_rows({}); }, 1, 0},
      {"empty again", [&] { shell.set_memory_rows({}); }, 0, 0},
  };
  // Both spies are cleared before each step, so the counts belong to that step alone.
  for (const Step& step : steps) {
    memory_rows.clear();
    sharing_rules.clear();
    step.act();
    EXPECT_EQ(memory_rows.count(), step.memory_rows_changes) << step.what;
    EXPECT_EQ(sharing_rules.count(), step.sharing_rules_changes) << step.what;
  }

  // The window replaces the list itself; the same rows written by the program again must land.
  shell.set_memory_rows({row});
  // The window assigns a list of its own, so the property no longer holds what the program wrote
  // last.
  eval(root, "memory_rows = [{title: 'from the window'}]");
  shell.set_memory_rows({row});
  // A check against the program's previous write alone would skip the second write and leave the
  // title "from the window".
  EXPECT_EQ(eval(root, "memory_rows[0].title"), "First");
}

// One row record: its variant map, and the fields it must have, each with its meta type.
struct RowCase {
  const char* record;
  QVariantMap fields;
  std::vector<std::pair<const char*, QMetaType::Type>> expected;
};

// T, I, B and C are short names for the meta types used in the table below.
TEST(RowRecords, EachRecordCarriesItsFieldsByNameAndType) {
  constexpr auto T = QMetaType::QString;
  constexpr auto I = QMetaType::Int;
  constexpr auto B = QMetaType::Bool;
  constexpr auto C = QMetaType::QColor;
  const RowCase cases[] = {
      {"MemoryRow", ui::MemoryRow{}.to_variant(),
       {{"icon", T}, {"item_id", T}, {"meta", T}, {"summary", T}, {"tag_text", T}, {"title", T}}},
      {"ActivityRow", ui::ActivityRow{}.to_variant(),
       {{"action", T}, {"detail", T}, {"device", T}, {"icon", T}, {"source", T}, {"time", T}}},
      {"InboxRow", ui::InboxRow{}.to_variant(),
       {{"item_id", T}, {"kind", T}, {"published_at", T}, {"source_app", T}, {"summary", T},
        {"tag_text", T}, {"title", T}}},
      {"OutboundRow", ui::OutboundRow{}.to_variant(),
       {{"id", T}, {"note", T}, {"recipient", T}, {"sent_at", T}, {"source", T}, {"status", T},
        {"title", T}}},
      {"SharingRow", ui::SharingRow{}.to_variant(),
       {{"action", T}, {"id", T}, {"kind", T}, {"level", T}, {"targets", T}, {"title", T},
        {"level_color", C}}},
      {"RemovalKindRow", ui::RemovalKindRow{}.to_variant(),
       {{"icon", T}, {"label", T}, {"count", I}}},
      {"ExchangePackageRow", ui::ExchangePackageRow{}.to_variant(),
       {{"description", T}, {"group", T}, {"name", T}, {"scopes", T}, {"type", T},
        {"starts_group", B}}},
      {"DetailFieldRow", ui::DetailFieldRow{}.to_variant(), {{"label", T}, {"value", T}}},
      {"SnapshotRow", ui::SnapshotRow{}.to_variant(), {{"label", T}, {"value", I}}},
      {"AchievementRow", ui::AchievementRow{}.to_variant(),
       {{"assertion", T}, {"code", T}, {"score", T}, {"title", T}}},
      {"ArtifactRow", ui::ArtifactRow{}.to_variant(),
       {{"title", T}, {"type", T}, {"verified", B}}},
      {"SignalRow", ui::SignalRow{}.to_variant(), {{"label", T}, {"value", I}}},
      {"IntentRow", ui::IntentRow{}.to_variant(), {{"label", T}, {"active", B}}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.record);
    // The field counts must match as well, so an extra field fails as surely as a missing one.
    EXPECT_EQ(c.fields.size(), static_cast<qsizetype>(c.expected.size()));
    for (const auto& [field, type] : c.expected) {
      ASSERT_TRUE(c.fields.contains(field)) << field;
      // userType compares the stored type, so for example a count stored as a string fails against
      // I.
      EXPECT_EQ(c.fields.value(field).userType(), static_cast<int>(type)) << field;
    }
  }
}

TEST(RowRecords, ValuesPassThroughUnchanged) {
  // Initialised by position; the checks below read the values back by field name.
  ui::InboxRow row{QStringLiteral("item-1"), QStringLiteral("reflection"),
                   QStringLiteral("2024-05-01"), QStringLiteral("Tidemark"),
                   QStringLiteral("<b>x</b>"), QStringLiteral(""), QStringLiteral("Title")};
  // Two copies, so that checking the second map shows every element is converted, not only the
  // first.
  const QVariantList list = ui::to_variant_list(std::vector<ui::InboxRow>{row, row});
  ASSERT_EQ(list.size(), 2);
  const QVariantMap map = list[1].toMap();
  EXPECT_EQ(map.value("item_id"), "item-1");
  EXPECT_EQ(map.value("source_app"), "Tidemark");
  // Markup passes through as text, unescaped.
  EXPECT_EQ(map.value("summary"), "<b>x</b>");
  // An empty field stays an empty string.
  EXPECT_EQ(map.value("tag_text"), "");
  EXPECT_EQ(map.value("published_at"), "2024-05-01");
}

// The handler keeps working after the window is gone: it still runs, but every write returns
// false, reads come back invalid or empty, and new handlers are refused.
TEST(AppShellHandle, AHandlerDoesNothingOnceTheWindowIsGone) {
  test::FailOnWindowNameError fail_on_name_error;
  auto h = std::make_unique<test::QmlHarness>("AppShell");
  ASSERT_TRUE(h->loaded());
  const AppShell shell = h->shell();
  int runs = 0;
  bool wrote = false;
  // Captures the handle by value, as a program handler would, so the handle outlives the harness.
  std::function<void(const QVariantList&)> handler = [shell, &runs, &wrote](const QVariantList&) {
    ++runs;
    wrote = shell.set("runtime_message", QStringLiteral("Vault locked."));
    shell.set_vault_unlocked(false);
    shell.set_memory_rows({});
  };
  ASSERT_TRUE(shell.on("lock_vault", handler));
  ASSERT_TRUE(QMetaObject::invokeMethod(h->root(), "lock_vault"));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(wrote);
  // The handler's write is visible through the handle while the window lives.
  EXPECT_EQ(shell.get_text("runtime_message"), "Vault locked.");

  // Destroys the harness, and the window with it.
  h.reset();
  EXPECT_FALSE(shell.alive());
  handler({});  // a handler that runs after the window closed
  EXPECT_EQ(runs, 2);
  // The handler's write after the window went returned false.
  EXPECT_FALSE(wrote);
  // The generic read gives an invalid QVariant, and the typed getter gives an empty QString.
  EXPECT_FALSE(shell.get("runtime_message").isValid());
  EXPECT_EQ(shell.get_detail_id(), QString());
  EXPECT_FALSE(shell.on("lock_vault", handler));
}

// Deleting the root inside its own signal handler must not cut the handler short: it goes on to
// write through the handle and to read its captured state.
TEST(AppShellHandle, AHandlerMayCloseTheWindowThatRaisedIt) {
  test::FailOnWindowNameError fail_on_name_error;
  test::QmlHarness h("AppShell");
  ASSERT_TRUE(h.loaded());
  const AppShell shell = h.shell();
  // QPointer becomes null once the root is deleted, so the check below sees the deletion.
  QPointer<QObject> root = h.root();
  bool finished = false;
  // The handler's own state must outlive the window it deletes.
  const std::string note(64, 'k');
  ASSERT_TRUE(shell.on("exit_app", [shell, note, &finished](const QVariantList&) {
    delete shell.root();
    // This write happens after the delete, so it goes to a window that no longer exists.
    shell.set_footer_status(QString::fromStdString(note));
    // Set last, so it is true only if every step after the delete ran and the captured string was
    // still intact.
    finished = note.size() == 64;
  }));
  // The call is expected to report success even though the object it was invoked on is deleted
  // during the call.
  ASSERT_TRUE(QMetaObject::invokeMethod(root, "exit_app"));
  EXPECT_TRUE(root.isNull());
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace kw
