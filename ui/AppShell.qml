import QtQuick

// The program's only window. The block between the two INTERFACE markers is the whole interface
// between the window and the rest of the program: every property the controller and the handlers
// write or read back, and every callback the window raises. Nothing in the window computes one of
// these properties by a binding; each holds what was last written to it. The window's own
// elements follow the block.
Window {
    id: shell
    width: 1240
    height: 820
    minimumWidth: 1240
    maximumWidth: 1240
    minimumHeight: 820
    maximumHeight: 820
    visible: true
    title: "Keepwell"
    color: "#0C0E14"

    // ==== INTERFACE (begin) =================================================================

    // Translated texts, one per key of the translation table: the key without "ui.",
    // dots turned into underscores. The controller sets all of them at start and after
    // every language change.

    // about
    property string about_col_category: ""
    property string about_col_package: ""
    property string about_col_scopes: ""
    property string about_endpoint_body: ""
    property string about_endpoint_label: ""
    property string about_exchange_title: ""
    property string about_manifest_body: ""
    property string about_manifest_title: ""
    property string about_mission_body: ""
    property string about_mission_title: ""
    property string about_support_contact: ""
    property string about_support_title: ""
    property string about_tab_connections: ""
    property string about_tab_manifest: ""
    property string about_tab_principles: ""
    property string about_tab_support: ""

    // activity
    property string activity_clear_label: ""
    property string activity_col_device: ""
    property string activity_col_outcome: ""
    property string activity_col_reference: ""
    property string activity_col_source: ""
    property string activity_col_time: ""
    property string activity_empty: ""
    property string activity_hint: ""
    property string activity_title: ""

    // dashboard
    property string dashboard_inbox_detail: ""
    property string dashboard_lock: ""
    property string dashboard_quick_actions: ""
    property string dashboard_quick_activity: ""
    property string dashboard_quick_memories: ""
    property string dashboard_quick_profile: ""
    property string dashboard_quick_settings: ""
    property string dashboard_view_all: ""
    property string dashboard_recent_activity_empty: ""
    property string dashboard_recent_activity: ""

    // evidence
    property string evidence_empty: ""

    // feedback
    property string feedback_message_placeholder: ""
    property string feedback_hint: ""
    property string feedback_title: ""
    property string feedback_save_label: ""
    property string feedback_category_label: ""
    property string feedback_contact_label: ""
    property string feedback_contact_placeholder: ""
    property string feedback_history_label: ""
    property string feedback_message_label: ""

    // footer
    property string footer_links: ""
    property string footer_quit: ""

    // inbox
    property string inbox_accept_all: ""
    property string inbox_accept_into_vault: ""
    property string inbox_compose_memories: ""
    property string inbox_compose_no_items: ""
    property string inbox_compose_note: ""
    property string inbox_compose_note_placeholder: ""
    property string inbox_compose_nothing_selected: ""
    property string inbox_compose_send: ""
    property string inbox_compose_share_from: ""
    property string inbox_compose_story: ""
    property string inbox_compose_to: ""
    property string inbox_compose_to_placeholder: ""
    property string inbox_empty: ""
    property string inbox_empty_title: ""
    property string inbox_from: ""
    property string inbox_outbound_empty: ""
    property string inbox_outbound_to_prefix: ""
    property string inbox_reject: ""
    property string inbox_tab_compose: ""
    property string inbox_tab_inbound: ""
    property string inbox_tab_outbound: ""
    property string inbox_accept: ""
    property string inbox_back: ""

    // kind
    property string kind_achievement: ""
    property string kind_evidence: ""
    property string kind_reflection: ""
    property string kind_aspiration: ""
    property string kind_snapshot: ""
    property string kind_connection: ""
    property string kind_all: ""

    // language
    property string language_option_en: ""
    property string language_option_es: ""
    property string language_option_fr: ""
    property string language_option_de: ""
    property string language_title: ""
    property string language_hint: ""
    property string language_selected: ""

    // memories
    property string memories_add_title: ""
    property string memories_field_title: ""
    property string memories_placeholder_title: ""
    property string memories_field_description: ""
    property string memories_placeholder_description: ""
    property string memories_field_kind: ""
    property string memories_option_achievement: ""
    property string memories_option_evidence: ""
    property string memories_option_reflection: ""
    property string memories_option_aspiration: ""
    property string memories_option_snapshot: ""
    property string memories_option_connection: ""
    property string memories_field_source: ""
    property string memories_placeholder_source: ""
    property string memories_field_tags: ""
    property string memories_placeholder_tags: ""
    property string memories_store_button: ""

    // memory
    property string memory_empty: ""

    // nav
    property string nav_home: ""
    property string nav_memories: ""
    property string nav_record: ""
    property string nav_inbox: ""
    property string nav_sharing: ""
    property string nav_activity: ""
    property string nav_about: ""
    property string nav_feedback: ""
    property string nav_settings: ""
    property string nav_evidence: ""

    // page
    property string page_about_body: ""
    property string page_inbox_title: ""
    property string page_memories_body: ""
    property string page_record_title: ""
    property string page_record_body: ""

    // record
    property string record_artifacts_empty: ""
    property string record_artifacts_title: ""
    property string record_direction_title: ""
    property string record_intents_empty: ""
    property string record_readiness_prefix: ""
    property string record_reflect_label: ""
    property string record_signals_empty: ""
    property string record_signals_title: ""
    property string record_unverified_label: ""
    property string record_update_label: ""
    property string record_verified_label: ""
    property string record_empty: ""

    // remove
    property string remove_title: ""
    property string remove_warning: ""
    property string remove_step1_title: ""
    property string remove_step1_hint: ""
    property string remove_step1_button: ""
    property string remove_step2_title: ""
    property string remove_step2_memories_label: ""
    property string remove_step3_title: ""
    property string remove_step3_button: ""
    property string remove_step4_title: ""
    property string remove_step4_hint: ""
    property string remove_step4_button: ""
    property string remove_delete_kind_button: ""
    property string remove_confirm_label: ""
    property string remove_cancel_label: ""

    // section
    property string section_privacy: ""
    property string section_runtime: ""
    property string section_trust: ""
    property string section_workflow: ""
    property string section_workspaces: ""

    // settings
    property string settings_title: ""
    property string settings_body: ""
    property string settings_privacy_section: ""
    property string settings_privacy_section_hint: ""
    property string settings_apps_section: ""
    property string settings_apps_section_hint: ""
    property string settings_passphrase_section: ""
    property string settings_passphrase_section_hint: ""
    property string settings_export_section: ""
    property string settings_export_section_hint: ""
    property string settings_remove_section: ""
    property string settings_remove_section_hint: ""
    property string settings_remove_open: ""

    // sharing
    property string sharing_overview_title: ""
    property string sharing_rules_title: ""
    property string sharing_label_private: ""
    property string sharing_label_shared: ""
    property string sharing_label_revoked: ""
    property string sharing_empty: ""
    property string sharing_summary: ""

    // shell
    property string shell_title: ""

    // signin
    property string signin_title: ""
    property string signin_hint: ""

    // tagline
    property string tagline: ""

    // version
    property string version: ""

    // Texts, flags, counters and lists the controller and the handlers write; the ones marked
    // "two-way" are also written by the pages and read back by the handlers.
    property string about_active_tab: "support"  // two-way
    property string about_version: ""
    property string active_page: ""  // two-way
    property bool activity_has_entries: false
    property int activity_count: 0
    property var activity_rows: []  // ActivityRow rows
    property var compose_items: []  // MemoryRow rows
    property string compose_note: ""  // two-way
    property string compose_selected_id: ""  // two-way
    property string compose_source: "memories"  // two-way
    property string compose_to: ""  // two-way
    property string confirm_passphrase_label: ""
    property string current_page_body: ""
    property string current_page_title: ""
    property string owner_name: ""
    property var detail_fields: []  // DetailFieldRow rows
    property string detail_view: ""
    property var detail_courses: []  // AchievementRow rows
    property string detail_created: ""
    property string detail_kind: ""
    property string detail_json: ""
    property string detail_text: ""
    property string detail_icon: ""
    property string detail_kind_label: ""
    property string detail_id: ""
    property string detail_org_id: ""
    property var detail_reflection_fields: []  // DetailFieldRow rows
    property string detail_narrative: ""
    property string detail_visage_ref: ""
    property bool detail_confirm_delete: false
    property bool detail_status_visible: false
    property var detail_scores: []  // SnapshotRow rows
    property string detail_source: ""
    property string detail_status: ""
    property var detail_tags: []  // texts
    property string detail_title: ""
    property string detail_updated: ""
    property bool detail_open: false
    property string diagnostics_line: ""
    property var exchange_packages: []  // ExchangePackageRow rows
    property int feedback_category: 0
    property var feedback_categories: []  // texts
    property string feedback_contact: ""
    property string feedback_history: "No feedback yet. Be the first!"
    property string feedback_message: ""  // two-way
    property bool feedback_status_error: false
    property string feedback_status: ""
    property string footer_status: ""
    property string dashboard_inbox_alert: ""
    property string inbox_count_text: ""
    property string inbox_detail_content: ""
    property string inbox_detail_date: ""
    property string inbox_detail_kind: ""
    property string inbox_detail_source: ""
    property string inbox_detail_tags: ""
    property string inbox_detail_title: ""
    property var inbox_items: []  // InboxRow rows
    property string inbox_selected_id: ""
    property int inbox_selected_index: -1  // two-way
    property string inbox_tab: "inbound"  // two-way
    property string language_status: ""
    property string memories_filter: "all"
    property string new_memory_description: ""  // two-way
    property bool new_memory_error: false
    property string new_memory_kind: "achievement"  // two-way
    property string new_memory_status: ""
    property string new_memory_source: "manual"  // two-way
    property string new_memory_tags: ""  // two-way
    property string new_memory_title: ""  // two-way
    property var memory_rows: []  // MemoryRow rows
    property string memories_list_title: ""
    property var outbound_items: []  // OutboundRow rows
    property string passphrase_label: ""
    property string primary_action_label: ""
    property string privacy_labels: ""
    property var recent_memories: []  // MemoryRow rows
    property var record_artifacts: []  // ArtifactRow rows
    property string owner_initials: ""
    property string owner_display_name: ""
    property var record_intents: []  // IntentRow rows
    property string record_readiness: ""
    property var record_signals: []  // SignalRow rows
    property string record_summary: ""
    property bool export_done: false
    property var removal_kinds: []  // RemovalKindRow rows
    property string export_status: ""
    property int remove_memory_count: 0
    property string runtime_detail: ""
    property string runtime_message: ""
    property string runtime_title: ""
    property string lock_action_label: ""
    property int about_selected_package: -1  // two-way
    property int sharing_private_count: 0
    property int sharing_revoked_count: 0
    property var sharing_rules: []  // SharingRow rows
    property int sharing_shared_count: 0
    property bool needs_vault: false
    property bool show_passphrase: false
    property bool show_primary_action: false
    property bool show_lock_action: false
    property string stat_achievement: ""
    property string stat_aspiration: ""
    property string stat_connection: ""
    property string stat_evidence: ""
    property string stat_reflection: ""
    property string stat_snapshot: ""
    property string stat_total: ""
    property bool tour_active: false
    property string tour_text: ""
    property int tour_step: 0
    property string tour_step_label: ""
    property int tour_total: 8
    property string trust_line: ""
    property string vault_header: ""
    property string vault_id_line: ""
    property bool vault_unlocked: false
    property string workflow_summary: ""
    property string workspace_lanes_text: ""
    property string workspace_summary: ""

    // Texts of input elements that the handlers write and read directly. They become aliases of
    // the text of those inputs once the inputs exist: the vault panel's passphrase and confirm
    // fields, and the four fields of the detail edit card.
    property string passphrase_input: ""
    property string confirm_input: ""
    property string edit_title: ""
    property string edit_description: ""
    property string edit_tags: ""
    property string edit_source: ""

    // Callbacks, in declared order. Handlers are registered from C++; a callback with no handler
    // does nothing. The seven "clicked" callbacks are raised by the window's own controls and
    // answered right here, each by raising exactly one of the others.
    signal clear_activity()
    signal compose_source_selected(string source)
    signal send_message()
    signal close_memory_detail()
    signal delete_memory()
    signal ask_delete_memory()
    signal save_memory_detail()
    signal end_tour_clicked()  // answered here: raises end_tour
    signal next_tour_clicked()  // answered here: raises tour_next
    signal prev_tour_clicked()  // answered here: raises tour_prev
    signal submit_feedback()
    signal accept_inbox_item(string item_id)
    signal accept_all_inbox()
    signal reject_inbox_item(string item_id)
    signal select_inbox_item(int index)
    signal open_memory(string item_id)
    signal submit_passphrase(string passphrase)
    signal exit_app()
    signal open_artifact(int index)
    signal reflect()
    signal update_intent()
    signal close_detail_clicked()  // answered here: raises close_memory_detail
    signal confirm_delete_clicked()  // answered here: raises delete_memory
    signal delete_clicked()  // answered here: raises ask_delete_memory
    signal save_clicked()  // answered here: raises save_memory_detail
    signal delete_all_memories()
    signal delete_kind(int row)
    signal destroy_vault()
    signal export_memories()
    signal lock_vault()
    signal change_locale(string locale)
    signal filter_memories(string filter)
    signal navigate(string page_id)
    signal store_memory()
    signal toggle_share(int row)
    signal end_tour()
    signal tour_next()
    signal tour_prev()
    signal start_tour()

    onEnd_tour_clicked: shell.end_tour()
    onNext_tour_clicked: shell.tour_next()
    onPrev_tour_clicked: shell.tour_prev()
    onClose_detail_clicked: shell.close_memory_detail()
    onConfirm_delete_clicked: shell.delete_memory()
    onDelete_clicked: shell.ask_delete_memory()
    onSave_clicked: shell.save_memory_detail()

    // ==== INTERFACE (end) ===================================================================

    Text {
        anchors.centerIn: parent
        text: "Keepwell"
        color: "#F0C040"
        font.pixelSize: 32
        font.bold: true
    }
}
