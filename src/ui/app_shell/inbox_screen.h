#pragma once
// Handlers of the inbox page's accept, accept-all and reject callbacks. Each does nothing once
// the window is gone. Failures are advisory faults (logged only); the window then stays as it
// was.

#include <QString>

#include "ui/app_shell/app_shell.h"

namespace kw::ui {

// accept_inbox_item: imports "{id}.json" into the vault; on success clears the selection and
// refreshes the window; on failure reports KW_INBOX_ACCEPT_WARNING with the import's error.
void on_accept_inbox_item(const AppShell& shell, const QString& id);
// accept_all_inbox: imports every scanned item in inbox order, reporting each failure
// (KW_INBOX_ACCEPT_WARNING) and going on; then clears the selection and refreshes. A scan that
// fails is reported (KW_INBOX_ACCEPT_ALL_WARNING) and nothing else happens.
void on_accept_all_inbox(const AppShell& shell);
// reject_inbox_item: deletes "{id}.json" from the inbox folder and records it; on success
// clears the selection and refreshes; a refused id or a failed deletion is reported
// (KW_INBOX_REJECT_WARNING) and changes nothing.
void on_reject_inbox_item(const AppShell& shell, const QString& id);

}  // namespace kw::ui
