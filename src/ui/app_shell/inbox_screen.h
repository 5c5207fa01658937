#pragma once
// Handlers of the inbox page's callbacks: showing one inbound item, accepting and rejecting
// items, and the compose form's source choice and send. Each does nothing once the window is
// gone. Failures of the vault operations are advisory faults (logged only); the window then
// stays as it was.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/strict_json.h"
#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/rows.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"

namespace kw::ui {

// The readable text of an inbox item's content for the detail panel: a text as it is; an object
// line by line (organisation, categories, CIP codes, courses, narrated assertions, then every
// other entry in key order), "(no content)" when it gives no line; anything else as compact JSON.
std::string inbox_content_text(const json& content);

// The most of an item's content text the detail panel is given, in bytes. A sender may write
// megabytes on one line; laying that out whole would hold the window for minutes.
inline constexpr std::size_t kInboxDetailMaxBytes = 16 * 1024;

// The content text as the detail panel shows it: whole when it holds at most
// kInboxDetailMaxBytes bytes; else its first bytes up to that bound, cut on a character
// boundary, then an empty line and "… N more characters not shown", N counting the characters
// (Unicode scalar values) left out.
std::string inbox_detail_text(std::string_view text);

// The texts of the item panel, set together so that no text of an earlier item stays beside
// them. `id` is what accept and reject name (empty where there is no file behind the row).
struct InboxDetail {
  QString id, title, source, kind, date, tags, content;
};
void show_inbox_detail(const AppShell& shell, const InboxDetail& detail);

// Notes the items behind the inbox cards the refresh sets on the window: what accept-all, and
// accept of a card whose panel shows another item, may store. Called with the rows.
void note_inbox_cards(const AppShell& shell, const vault::InboxItems& items);

// select_inbox_item: scans the inbox folder afresh and shows the item of the card that was
// clicked (the id of the inbox row at that index, looked up in the scan) in the detail texts and
// `inbox_selected_id`. When that item is no longer in the folder, or the index is outside the
// rows shown, the selection is cleared (index -1, empty id) so that the panel never shows, and
// accept never acts on, an item other than the one clicked.
void on_select_inbox_item(const AppShell& shell, int index);

// What is stored or deleted is what the owner was shown: accept, accept-all and reject act on an
// item only while its file holds the very bytes of the item the panel (for accept and reject,
// when it shows that id) or the card showed, and only on those bytes: the file is claimed first
// (see vault/inbox.h), so one that arrives under the item's name afterwards stays. A file that
// changed since, or an item no card or panel of this window showed, is neither stored nor
// deleted; it is reported (KW_INBOX_ACCEPT_WARNING, KW_INBOX_REJECT_WARNING), the window is
// refreshed so that its card shows what the file holds now, and a panel that showed it shows that
// too.
//
// accept_inbox_item: imports "{id}.json" into the vault; on success clears the selection and
// refreshes the window; on any other failure reports KW_INBOX_ACCEPT_WARNING with the import's
// error and leaves the window as it is.
void on_accept_inbox_item(const AppShell& shell, const QString& id);
// accept_all_inbox: imports every scanned item in inbox order, reporting each failure
// (KW_INBOX_ACCEPT_WARNING) and going on, an item that changed or was not shown among them;
// then clears the selection and refreshes. The cards' rows are read once per click, and the
// activity log is written once (vault::ActivityBatch). A scan that fails is reported
// (KW_INBOX_ACCEPT_ALL_WARNING) and nothing else happens.
void on_accept_all_inbox(const AppShell& shell);
// reject_inbox_item: deletes "{id}.json" from the inbox folder and records it; on success
// clears the selection and refreshes; a refused id or a failed deletion is reported
// (KW_INBOX_REJECT_WARNING) and changes nothing, and an item that changed is shown again.
void on_reject_inbox_item(const AppShell& shell, const QString& id);

// One choice of the compose form: the memory's kind icon, id, kind id, compact JSON content,
// tags joined with ", " and title.
MemoryRow compose_row(const vault::Memory& memory);

// compose_source_selected: "story" offers nothing; any other source offers every stored memory,
// newest update first (none while locked or when the memories cannot be listed). The source,
// the choice and the two fields are left as they are.
void on_compose_source_selected(const AppShell& shell, const QString& source);

// send_message: empties the recipient, the note and the choice, then shows the outbound tab.
// Nothing is stored or sent.
void on_send_message(const AppShell& shell);

}  // namespace kw::ui
