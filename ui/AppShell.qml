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
    property bool export_error: false
    property string destroy_status: ""
    // What the last delete of a kind / of all memories could not remove, empty otherwise.
    property string delete_kind_status: ""
    property string delete_all_status: ""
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

    // Texts of input elements that the handlers write and read directly: the text of the vault
    // panel's passphrase and confirm fields and of the four fields of the detail edit card.
    property alias passphrase_input: gate_screen.passphrase_input
    property alias confirm_input: gate_screen.confirm_input
    property alias edit_title: detail_overlay.edit_title
    property alias edit_description: detail_overlay.edit_description
    property alias edit_tags: detail_overlay.edit_tags
    property alias edit_source: detail_overlay.edit_source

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

    // ==== ELEMENTS ===========================================================================
    // Four regions in paint order (a later one is drawn above and takes clicks first): the gate
    // screen while the vault is not unlocked, the main column while it is, the tour bar and the
    // memory detail overlay.

    GateScreen {
        id: gate_screen
        objectName: "gate_screen"
        visible: !shell.vault_unlocked
        tagline: shell.tagline
        version: shell.version
        runtime_title: shell.runtime_title
        runtime_detail: shell.runtime_detail
        runtime_message: shell.runtime_message
        passphrase_label: shell.passphrase_label
        confirm_passphrase_label: shell.confirm_passphrase_label
        primary_action_label: shell.primary_action_label
        show_passphrase: shell.show_passphrase
        needs_vault: shell.needs_vault
        show_primary_action: shell.show_primary_action
        onSubmit: (passphrase) => shell.submit_passphrase(passphrase)
    }

    Item {
        id: main_column
        objectName: "main_column"
        width: 1240
        height: 820
        visible: shell.vault_unlocked

        // A navigation pill, a quick action or a link inside a page: the window shows the page
        // at once, then tells the rest of the program.
        function go_to(page_id) {
            shell.active_page = page_id
            shell.navigate(page_id)
        }

        HeaderBar {
            id: header_bar
            objectName: "header_bar"
            y: 0
            tagline: shell.tagline
            active_page: shell.active_page
            nav_home: shell.nav_home
            nav_memories: shell.nav_memories
            nav_activity: shell.nav_activity
            nav_record: shell.nav_record
            nav_inbox: shell.nav_inbox
            nav_sharing: shell.nav_sharing
            onNavigate_clicked: (page_id) => main_column.go_to(page_id)
        }

        Rectangle {
            objectName: "header_divider"
            y: 62
            width: 1240
            height: 1
            color: "#1E2430"
        }

        Rectangle {
            id: content_area
            objectName: "content_area"
            y: 63
            width: 1240
            height: 820 - 62 - 1 - 72
            color: "#0C0E14"

            // The 960-wide page column, centred; the eleven page slots live here. A page exists
            // only while it is the active one and is created afresh on every visit.
            Item {
                id: page_host
                objectName: "page_host"
                x: (1240 - 960) / 2
                width: 960
                height: content_area.height

                // Slot 0: dashboard. Open inbox and open page are answered here.
                Loader {
                    id: home_slot
                    objectName: "slot_home"
                    active: shell.active_page === "home"
                    visible: active
                    sourceComponent: DashboardScreen {
                        objectName: "page_home"
                        content_width: 960
                        available_height: page_host.height
                        inbox_alert: shell.dashboard_inbox_alert
                        inbox_detail: shell.dashboard_inbox_detail
                        kind_achievement: shell.kind_achievement
                        kind_aspiration: shell.kind_aspiration
                        kind_connection: shell.kind_connection
                        kind_evidence: shell.kind_evidence
                        kind_reflection: shell.kind_reflection
                        kind_snapshot: shell.kind_snapshot
                        lock_label: shell.dashboard_lock
                        owner_name: shell.owner_name
                        quick_actions_title: shell.dashboard_quick_actions
                        quick_activity_label: shell.dashboard_quick_activity
                        quick_memories_label: shell.dashboard_quick_memories
                        quick_profile_label: shell.dashboard_quick_profile
                        quick_settings_label: shell.dashboard_quick_settings
                        recent_activity_empty: shell.dashboard_recent_activity_empty
                        recent_activity_title: shell.dashboard_recent_activity
                        recent_memories: shell.recent_memories
                        stat_achievement: shell.stat_achievement
                        stat_aspiration: shell.stat_aspiration
                        stat_connection: shell.stat_connection
                        stat_evidence: shell.stat_evidence
                        stat_reflection: shell.stat_reflection
                        stat_snapshot: shell.stat_snapshot
                        stat_total: shell.stat_total
                        vault_header: shell.vault_header
                        vault_info: shell.vault_id_line
                        view_all_label: shell.dashboard_view_all
                    }
                    Connections {
                        target: home_slot.item
                        function onLock_vault() { shell.lock_vault() }
                        function onOpen_inbox() { main_column.go_to("inbox") }
                        function onOpen_page(page_id) { main_column.go_to(page_id) }
                    }
                }

                // Slot 1: memories. The add form is linked both ways.
                Loader {
                    id: memories_slot
                    objectName: "slot_memories"
                    active: shell.active_page === "memories"
                    visible: active
                    sourceComponent: MemoriesScreen {
                        id: memories_page
                        objectName: "page_memories"
                        content_width: 960
                        available_height: page_host.height
                        page_body: shell.page_memories_body
                        add_title: shell.memories_add_title
                        title_label: shell.memories_field_title
                        title_placeholder: shell.memories_placeholder_title
                        kind_label: shell.memories_field_kind
                        option_achievement_label: shell.memories_option_achievement
                        option_evidence_label: shell.memories_option_evidence
                        option_reflection_label: shell.memories_option_reflection
                        option_aspiration_label: shell.memories_option_aspiration
                        option_snapshot_label: shell.memories_option_snapshot
                        option_connection_label: shell.memories_option_connection
                        description_label: shell.memories_field_description
                        description_placeholder: shell.memories_placeholder_description
                        tags_label: shell.memories_field_tags
                        tags_placeholder: shell.memories_placeholder_tags
                        source_label: shell.memories_field_source
                        source_placeholder: shell.memories_placeholder_source
                        store_label: shell.memories_store_button
                        status_text: shell.new_memory_status
                        store_error: shell.new_memory_error
                        kind_all: shell.kind_all
                        kind_achievement: shell.kind_achievement
                        kind_evidence: shell.kind_evidence
                        kind_reflection: shell.kind_reflection
                        kind_aspiration: shell.kind_aspiration
                        kind_snapshot: shell.kind_snapshot
                        kind_connection: shell.kind_connection
                        filter: shell.memories_filter
                        list_title: shell.memories_list_title
                        empty_text: shell.memory_empty
                        memory_rows: shell.memory_rows

                        Binding { target: memories_page; property: "title_text"; value: shell.new_memory_title }
                        Binding { target: memories_page; property: "description_text"; value: shell.new_memory_description }
                        Binding { target: memories_page; property: "tags_text"; value: shell.new_memory_tags }
                        Binding { target: memories_page; property: "source_text"; value: shell.new_memory_source }
                        Binding { target: memories_page; property: "form_kind"; value: shell.new_memory_kind }
                        onTitle_textChanged: shell.new_memory_title = title_text
                        onDescription_textChanged: shell.new_memory_description = description_text
                        onTags_textChanged: shell.new_memory_tags = tags_text
                        onSource_textChanged: shell.new_memory_source = source_text
                        onForm_kindChanged: shell.new_memory_kind = form_kind
                    }
                    Connections {
                        target: memories_slot.item
                        function onOpen_memory(id) { shell.open_memory(id) }
                        function onSet_filter(kind) { shell.filter_memories(kind) }
                        function onStore_memory() { shell.store_memory() }
                    }
                }

                // Slot 2: feedback. The message is linked both ways; the outcome of the last save
                // shows under the buttons until Cancel, and never outlives the page.
                Loader {
                    id: feedback_slot
                    objectName: "slot_feedback"
                    active: shell.active_page === "feedback"
                    visible: active
                    onLoaded: clear_status()
                    function clear_status() {
                        shell.feedback_status = ""
                        shell.feedback_status_error = false
                    }
                    sourceComponent: FeedbackScreen {
                        id: feedback_page
                        objectName: "page_feedback"
                        content_width: 960
                        available_height: page_host.height
                        title: shell.feedback_title
                        hint: shell.feedback_hint
                        message_placeholder: shell.feedback_message_placeholder
                        save_label: shell.feedback_save_label
                        status: shell.feedback_status
                        status_error: shell.feedback_status_error

                        Binding { target: feedback_page; property: "message"; value: shell.feedback_message }
                        onMessageChanged: shell.feedback_message = message
                    }
                    Connections {
                        target: feedback_slot.item
                        function onSubmit() { shell.submit_feedback() }
                        function onCancel() { feedback_slot.clear_status() }
                    }
                }

                // Slot 3: the story page ("My Story").
                Loader {
                    id: record_slot
                    objectName: "slot_record"
                    active: shell.active_page === "record"
                    visible: active
                    sourceComponent: RecordScreen {
                        objectName: "page_record"
                        content_width: 960
                        available_height: page_host.height
                        page_title: shell.page_record_title
                        page_body: shell.page_record_body
                        owner_initials: shell.owner_initials
                        owner_display_name: shell.owner_display_name
                        record_summary: shell.record_summary
                        record_readiness_prefix: shell.record_readiness_prefix
                        record_readiness: shell.record_readiness
                        record_signals_title: shell.record_signals_title
                        record_signals_empty: shell.record_signals_empty
                        record_signals: shell.record_signals
                        record_artifacts_title: shell.record_artifacts_title
                        record_artifacts_empty: shell.record_artifacts_empty
                        record_artifacts: shell.record_artifacts
                        record_verified_label: shell.record_verified_label
                        record_unverified_label: shell.record_unverified_label
                        record_direction_title: shell.record_direction_title
                        record_intents_empty: shell.record_intents_empty
                        record_intents: shell.record_intents
                        record_reflect_label: shell.record_reflect_label
                        record_update_label: shell.record_update_label
                    }
                    Connections {
                        target: record_slot.item
                        function onOpen_artifact(index) { shell.open_artifact(index) }
                        function onReflect() { shell.reflect() }
                        function onUpdate_intent() { shell.update_intent() }
                    }
                }

                // Slot 4: evidence (no navigation item leads here).
                Loader {
                    id: evidence_slot
                    objectName: "slot_evidence"
                    active: shell.active_page === "evidence"
                    visible: active
                    sourceComponent: EvidenceScreen {
                        objectName: "page_evidence"
                        content_width: 960
                        available_height: page_host.height
                        page_title: shell.current_page_title
                        page_body: shell.current_page_body
                    }
                }

                // Slot 5: sharing rules.
                Loader {
                    id: sharing_slot
                    objectName: "slot_sharing"
                    active: shell.active_page === "sharing"
                    visible: active
                    sourceComponent: SharingScreen {
                        objectName: "page_sharing"
                        content_width: 960
                        available_height: page_host.height
                        page_title: shell.current_page_title
                        page_body: shell.current_page_body
                        sharing_overview_title: shell.sharing_overview_title
                        sharing_label_private: shell.sharing_label_private
                        sharing_label_shared: shell.sharing_label_shared
                        sharing_label_revoked: shell.sharing_label_revoked
                        sharing_summary: shell.sharing_summary
                        sharing_rules_title: shell.sharing_rules_title
                        sharing_empty: shell.sharing_empty
                        sharing_private_count: shell.sharing_private_count
                        sharing_shared_count: shell.sharing_shared_count
                        sharing_revoked_count: shell.sharing_revoked_count
                        sharing_rules: shell.sharing_rules
                    }
                    Connections {
                        target: sharing_slot.item
                        function onToggle_share(row) { shell.toggle_share(row) }
                    }
                }

                // Slot 6: activity log.
                Loader {
                    id: activity_slot
                    objectName: "slot_activity"
                    active: shell.active_page === "activity"
                    visible: active
                    sourceComponent: ActivityScreen {
                        objectName: "page_activity"
                        content_width: 960
                        available_height: page_host.height
                        title: shell.activity_title
                        hint: shell.activity_hint
                        empty_text: shell.activity_empty
                        clear_label: shell.activity_clear_label
                        col_time: shell.activity_col_time
                        col_source: shell.activity_col_source
                        col_outcome: shell.activity_col_outcome
                        col_device: shell.activity_col_device
                        col_reference: shell.activity_col_reference
                        rows: shell.activity_rows
                        has_entries: shell.activity_has_entries
                        entry_count: shell.activity_count
                    }
                    Connections {
                        target: activity_slot.item
                        function onClear_log() { shell.clear_activity() }
                    }
                }

                // Slot 7: "Remove Me". Its confirmations are the page's own and start disarmed
                // on every visit.
                Loader {
                    id: remove_me_slot
                    objectName: "slot_remove_me"
                    active: shell.active_page === "remove_me"
                    visible: active
                    sourceComponent: RemoveMeScreen {
                        objectName: "page_remove_me"
                        content_width: 960
                        available_height: page_host.height
                        title: shell.remove_title
                        warning: shell.remove_warning
                        step1_title: shell.remove_step1_title
                        step1_hint: shell.remove_step1_hint
                        step1_button: shell.remove_step1_button
                        step2_title: shell.remove_step2_title
                        step2_memories_label: shell.remove_step2_memories_label
                        step3_title: shell.remove_step3_title
                        step3_button: shell.remove_step3_button
                        step4_title: shell.remove_step4_title
                        step4_hint: shell.remove_step4_hint
                        step4_button: shell.remove_step4_button
                        delete_kind_button: shell.remove_delete_kind_button
                        confirm_label: shell.remove_confirm_label
                        cancel_label: shell.remove_cancel_label
                        memory_count: shell.remove_memory_count
                        kinds: shell.removal_kinds
                        export_done: shell.export_done
                        export_status: shell.export_status
                        export_error: shell.export_error
                        destroy_status: shell.destroy_status
                        delete_kind_status: shell.delete_kind_status
                        delete_all_status: shell.delete_all_status
                    }
                    Connections {
                        target: remove_me_slot.item
                        function onExport_backup() { shell.export_memories() }
                        function onDelete_kind(row) { shell.delete_kind(row) }
                        function onDelete_all() { shell.delete_all_memories() }
                        function onDestroy_vault() { shell.destroy_vault() }
                    }
                }

                // Slot 8: about. Tab and package selection are linked both ways; open feedback
                // is answered here.
                Loader {
                    id: about_slot
                    objectName: "slot_about"
                    active: shell.active_page === "about"
                    visible: active
                    sourceComponent: AboutScreen {
                        id: about_page
                        objectName: "page_about"
                        content_width: 960
                        available_height: page_host.height
                        col_category: shell.about_col_category
                        col_package: shell.about_col_package
                        col_scopes: shell.about_col_scopes
                        endpoint_body: shell.about_endpoint_body
                        endpoint_label: shell.about_endpoint_label
                        exchange_title: shell.about_exchange_title
                        manifest_body: shell.about_manifest_body
                        manifest_title: shell.about_manifest_title
                        mission_body: shell.about_mission_body
                        mission_title: shell.about_mission_title
                        page_body: shell.page_about_body
                        support_contact: shell.about_support_contact
                        support_title: shell.about_support_title
                        tab_connections: shell.about_tab_connections
                        tab_manifest: shell.about_tab_manifest
                        tab_principles: shell.about_tab_principles
                        tab_support: shell.about_tab_support
                        title: shell.current_page_title
                        packages: shell.exchange_packages

                        Binding { target: about_page; property: "active_tab"; value: shell.about_active_tab }
                        Binding { target: about_page; property: "selected_package"; value: shell.about_selected_package }
                        onActive_tabChanged: shell.about_active_tab = active_tab
                        onSelected_packageChanged: shell.about_selected_package = selected_package
                    }
                    Connections {
                        target: about_slot.item
                        function onOpen_feedback() { main_column.go_to("feedback") }
                    }
                }

                // Slot 9: settings. Open remove me only switches the page; nothing is raised.
                Loader {
                    id: settings_slot
                    objectName: "slot_settings"
                    active: shell.active_page === "settings"
                    visible: active
                    sourceComponent: SettingsScreen {
                        objectName: "page_settings"
                        content_width: 960
                        available_height: page_host.height
                        title: shell.settings_title
                        body: shell.settings_body
                        language_title: shell.language_title
                        language_hint: shell.language_hint
                        option_en: shell.language_option_en
                        option_es: shell.language_option_es
                        option_fr: shell.language_option_fr
                        option_de: shell.language_option_de
                        language_selected: shell.language_selected
                        language_status: shell.language_status
                        privacy_section: shell.settings_privacy_section
                        privacy_section_hint: shell.settings_privacy_section_hint
                        apps_section: shell.settings_apps_section
                        apps_section_hint: shell.settings_apps_section_hint
                        passphrase_section: shell.settings_passphrase_section
                        passphrase_section_hint: shell.settings_passphrase_section_hint
                        export_section: shell.settings_export_section
                        export_section_hint: shell.settings_export_section_hint
                        remove_section: shell.settings_remove_section
                        remove_section_hint: shell.settings_remove_section_hint
                        remove_open: shell.settings_remove_open
                    }
                    Connections {
                        target: settings_slot.item
                        function onChange_language(code) { shell.change_locale(code) }
                        function onOpen_remove_me() { shell.active_page = "remove_me" }
                    }
                }

                // Slot 10: inbox. Tab, selection and the compose form are linked both ways.
                Loader {
                    id: inbox_slot
                    objectName: "slot_inbox"
                    active: shell.active_page === "inbox"
                    visible: active
                    sourceComponent: InboxScreen {
                        id: inbox_page
                        objectName: "page_inbox"
                        content_width: 960
                        available_height: page_host.height
                        page_title: shell.page_inbox_title
                        inbox_count_text: shell.inbox_count_text
                        inbox_accept_all: shell.inbox_accept_all
                        inbox_tab_inbound: shell.inbox_tab_inbound
                        inbox_tab_outbound: shell.inbox_tab_outbound
                        inbox_tab_compose: shell.inbox_tab_compose
                        inbox_items: shell.inbox_items
                        inbox_empty_title: shell.inbox_empty_title
                        inbox_empty: shell.inbox_empty
                        inbox_from: shell.inbox_from
                        inbox_selected_id: shell.inbox_selected_id
                        inbox_detail_title: shell.inbox_detail_title
                        inbox_detail_source: shell.inbox_detail_source
                        inbox_detail_kind: shell.inbox_detail_kind
                        inbox_detail_date: shell.inbox_detail_date
                        inbox_detail_tags: shell.inbox_detail_tags
                        inbox_detail_content: shell.inbox_detail_content
                        inbox_reject: shell.inbox_reject
                        inbox_accept_into_vault: shell.inbox_accept_into_vault
                        outbound_items: shell.outbound_items
                        inbox_outbound_empty: shell.inbox_outbound_empty
                        inbox_outbound_to_prefix: shell.inbox_outbound_to_prefix
                        compose_items: shell.compose_items
                        inbox_compose_share_from: shell.inbox_compose_share_from
                        inbox_compose_memories: shell.inbox_compose_memories
                        inbox_compose_story: shell.inbox_compose_story
                        inbox_compose_no_items: shell.inbox_compose_no_items
                        inbox_compose_nothing_selected: shell.inbox_compose_nothing_selected
                        inbox_compose_to: shell.inbox_compose_to
                        inbox_compose_to_placeholder: shell.inbox_compose_to_placeholder
                        inbox_compose_note: shell.inbox_compose_note
                        inbox_compose_note_placeholder: shell.inbox_compose_note_placeholder
                        inbox_compose_send: shell.inbox_compose_send

                        Binding { target: inbox_page; property: "compose_note"; value: shell.compose_note }
                        Binding { target: inbox_page; property: "compose_selected_id"; value: shell.compose_selected_id }
                        Binding { target: inbox_page; property: "compose_source"; value: shell.compose_source }
                        Binding { target: inbox_page; property: "compose_to"; value: shell.compose_to }
                        Binding { target: inbox_page; property: "inbox_selected_index"; value: shell.inbox_selected_index }
                        Binding { target: inbox_page; property: "inbox_tab"; value: shell.inbox_tab }
                        onCompose_noteChanged: shell.compose_note = compose_note
                        onCompose_selected_idChanged: shell.compose_selected_id = compose_selected_id
                        onCompose_sourceChanged: shell.compose_source = compose_source
                        onCompose_toChanged: shell.compose_to = compose_to
                        onInbox_selected_indexChanged: shell.inbox_selected_index = inbox_selected_index
                        onInbox_tabChanged: shell.inbox_tab = inbox_tab
                    }
                    Connections {
                        target: inbox_slot.item
                        function onAccept_inbox_item(id) { shell.accept_inbox_item(id) }
                        function onAccept_all_inbox() { shell.accept_all_inbox() }
                        function onReject_inbox_item(id) { shell.reject_inbox_item(id) }
                        function onSelect_inbox_item(index) { shell.select_inbox_item(index) }
                        function onCompose_source_selected(source) { shell.compose_source_selected(source) }
                        function onSend_message() { shell.send_message() }
                    }
                }
            }
        }

        FooterBar {
            id: footer_bar
            objectName: "footer_bar"
            y: 748
            active_page: shell.active_page
            tour_active: shell.tour_active
            nav_about: shell.nav_about
            nav_feedback: shell.nav_feedback
            nav_settings: shell.nav_settings
            footer_quit: shell.footer_quit
            footer_links: shell.footer_links
            onNavigate_clicked: (page_id) => main_column.go_to(page_id)
            onGuide_clicked: shell.start_tour()
            onQuit_clicked: shell.exit_app()
        }
    }

    TourBar {
        id: tour_bar
        objectName: "tour_bar"
        tour_active: shell.tour_active
        tour_step: shell.tour_step
        tour_total: shell.tour_total
        tour_step_label: shell.tour_step_label
        tour_text: shell.tour_text
        onPrev_clicked: shell.prev_tour_clicked()
        onNext_clicked: shell.next_tour_clicked()
        onEnd_clicked: shell.end_tour_clicked()
    }

    // The detail overlay holds the keyboard as well as the mouse: while it is open the regions
    // beneath it are disabled (no key and no tab stop reaches them) and focus is in the overlay;
    // when it closes they are enabled again and focus returns to where it was. One handler does
    // it all, in this order, so that nothing depends on the order of bindings.
    Connections {
        target: shell
        property Item focus_beneath: null

        function onDetail_openChanged() {
            const beneath = [gate_screen, main_column, tour_bar]
            if (shell.detail_open) {
                focus_beneath = shell.activeFocusItem
                for (const region of beneath) region.enabled = false
                detail_overlay.visible = true
                detail_overlay.take_focus()
            } else {
                detail_overlay.visible = false
                for (const region of beneath) region.enabled = true
                const back = focus_beneath
                focus_beneath = null
                if (back && back.visible && back.enabled) back.forceActiveFocus(Qt.OtherFocusReason)
            }
        }
    }

    DetailOverlay {
        id: detail_overlay
        objectName: "detail_overlay"
        visible: false
        detail_icon: shell.detail_icon
        detail_title: shell.detail_title
        detail_kind_label: shell.detail_kind_label
        detail_source: shell.detail_source
        detail_created: shell.detail_created
        detail_updated: shell.detail_updated
        detail_id: shell.detail_id
        detail_view: shell.detail_view
        detail_tags: shell.detail_tags
        detail_fields: shell.detail_fields
        detail_courses: shell.detail_courses
        detail_scores: shell.detail_scores
        detail_reflection_fields: shell.detail_reflection_fields
        detail_text: shell.detail_text
        detail_json: shell.detail_json
        detail_narrative: shell.detail_narrative
        detail_org_id: shell.detail_org_id
        detail_visage_ref: shell.detail_visage_ref
        detail_confirm_delete: shell.detail_confirm_delete
        detail_status_visible: shell.detail_status_visible
        detail_status: shell.detail_status
        onClose_clicked: shell.close_detail_clicked()
        onSave_clicked: shell.save_clicked()
        onDelete_clicked: shell.delete_clicked()
        onConfirm_delete_clicked: shell.confirm_delete_clicked()
    }
}
