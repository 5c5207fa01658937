/*
 * Maps fault codes to fixed policies and acts on them. make_fault looks the code up in
 * FAULT_TABLE, falling back to UNCLASSIFIED_POLICY, and copies the translated summary with the
 * policy's severity, decision and recovery into a Fault. report_fault logs at a level set by
 * severity; for Exit or Restart it builds a translated prompt and shows a modal box through the
 * platform dialog presenter. handle_fatal_fault and relaunch_self turn the answer into process
 * exit or a fresh copy of the executable, both ending in exit_now. to_wide converts UTF-8 to
 * zero-terminated UTF-16.
 */
#include "decision/fault.h"

#include <cstdio>
#include <cstdlib>

#include "app/gui_application.h"
#include "common/log.h"
#include "i18n/i18n.h"
#include "platform/dialog.h"
#include "platform/process.h"

namespace kw::decision {
namespace {

constexpr std::string_view kTarget = "keepwell::decision";

using R = FaultRecovery;
using S = FaultSeverity;
using D = FaultDecision;

// Builds one row in the field order of FaultPolicy: code, summary key, recovery, severity,
// decision.
constexpr FaultPolicy policy(std::string_view code, std::string_view key, R r, S s, D d) {
  return FaultPolicy{code, key, r, s, d};
}

}  // namespace

// Rows are searched linearly from the top, so a code listed twice would only ever use its first
// row.
const std::array<FaultPolicy, kFaultPolicyCount> FAULT_TABLE = {{
    policy("KW_ASYNC_RUNTIME_BUILD_FAILED", "fault.KW_ASYNC_RUNTIME_BUILD_FAILED.summary",
           R::RetryFreshProcess, S::Critical, D::Restart),
    policy("KW_CURRENT_EXE_FAILED", "fault.KW_CURRENT_EXE_FAILED.summary", R::ExitProtectVault,
           S::Critical, D::Exit),
    policy("KW_UPDATER_WARNING", "fault.KW_UPDATER_WARNING.summary", R::BypassContinue,
           S::Advisory, D::Continue),
    policy("KW_DATA_DIR_CREATE_FAILED", "fault.KW_DATA_DIR_CREATE_FAILED.summary",
           R::ExitProtectVault, S::Critical, D::Exit),
    policy("KW_INBOX_DIR_CREATE_FAILED", "fault.KW_INBOX_DIR_CREATE_FAILED.summary",
           R::ExitProtectVault, S::Critical, D::Exit),
    policy("KW_RUNTIME_DIAGNOSTICS_START_FAILED",
           "fault.KW_RUNTIME_DIAGNOSTICS_START_FAILED.summary", R::ExitProtectVault, S::Critical,
           D::Exit),
    policy("KW_RUNTIME_DIAGNOSTICS_WRITE_FAILED",
           "fault.KW_RUNTIME_DIAGNOSTICS_WRITE_FAILED.summary", R::RetryFreshProcess,
           S::Warning, D::Restart),
    policy("KW_RUNTIME_DIAGNOSTICS_FINISH_FAILED",
           "fault.KW_RUNTIME_DIAGNOSTICS_FINISH_FAILED.summary", R::RetryFreshProcess,
           S::Warning, D::Restart),
    policy("KW_NORMALIZATION_MATRIX_INVALID", "fault.KW_NORMALIZATION_MATRIX_INVALID.summary",
           R::ExitProtectVault, S::Critical, D::Exit),
    policy("KW_NATIVE_SHELL_FAILED", "fault.KW_NATIVE_SHELL_FAILED.summary",
           R::RetryFreshProcess, S::Critical, D::Restart),
    policy("KW_RUNTIME_MUTEX_POISONED", "fault.KW_RUNTIME_MUTEX_POISONED.summary",
           R::RetryFreshProcess, S::Warning, D::Restart),
    policy("KW_RUNTIME_PRIMARY_POISONED", "fault.KW_RUNTIME_PRIMARY_POISONED.summary",
           R::RetryFreshProcess, S::Warning, D::Restart),
    policy("KW_RUNTIME_SECONDARY_POISONED", "fault.KW_RUNTIME_SECONDARY_POISONED.summary",
           R::RetryFreshProcess, S::Warning, D::Restart),
    policy("KW_INBOX_BAD_JSON", "fault.KW_INBOX_BAD_JSON.summary", R::QuarantineContinue,
           S::Advisory, D::Continue),
    policy("KW_INBOX_READ_WARNING", "fault.KW_INBOX_READ_WARNING.summary",
           R::RetryLaterContinue, S::Advisory, D::Continue),
    policy("KW_INBOX_COUNT_WARNING", "fault.KW_INBOX_COUNT_WARNING.summary", R::BypassContinue,
           S::Advisory, D::Continue),
    policy("KW_INBOX_ACCEPT_WARNING", "fault.KW_INBOX_ACCEPT_WARNING.summary",
           R::RetryLaterContinue, S::Advisory, D::Continue),
    policy("KW_INBOX_ACCEPT_ALL_WARNING", "fault.KW_INBOX_ACCEPT_ALL_WARNING.summary",
           R::RetryLaterContinue, S::Advisory, D::Continue),
    policy("KW_INBOX_REJECT_WARNING", "fault.KW_INBOX_REJECT_WARNING.summary",
           R::RetryLaterContinue, S::Advisory, D::Continue),
    policy("KW_LOCALE_SAVE_WARNING", "fault.KW_LOCALE_SAVE_WARNING.summary",
           R::RetryLaterContinue, S::Advisory, D::Continue),
    policy("KW_PANIC_RECOVERY", "fault.KW_PANIC_RECOVERY.summary", R::RetryFreshProcess,
           S::Critical, D::Restart),
    policy("KW_RESTART_FAILED", "fault.KW_RESTART_FAILED.summary", R::ExitProtectVault,
           S::Critical, D::Exit),
    policy("KW_EXE_RESOLVE_FAILED", "fault.KW_EXE_RESOLVE_FAILED.summary", R::ExitProtectVault,
           S::Critical, D::Exit),
}};

const FaultPolicy UNCLASSIFIED_POLICY = policy("KW_UNCLASSIFIED", "fault.unclassified.summary",
                                               R::RetryFreshProcess, S::Warning, D::Restart);

// Comparison is exact, so a code differing in case or spacing gets the unclassified policy
// (Warning, restart question).
const FaultPolicy& policy_for(std::string_view code) {
  for (const auto& p : FAULT_TABLE) {
    if (p.code == code) return p;
  }
  return UNCLASSIFIED_POLICY;
}

std::string_view recovery_key(FaultRecovery recovery) {
  switch (recovery) {
    case R::BypassContinue: return "recovery.bypass_continue";
    case R::RetryLaterContinue: return "recovery.retry_later_continue";
    case R::QuarantineContinue: return "recovery.quarantine_continue";
    case R::RetryFreshProcess: return "recovery.retry_fresh_process";
    case R::ExitProtectVault: return "recovery.exit_protect_vault";
  }
  // Reached only for a value outside the five enumerators, such as a cast integer; it falls back
  // to the fresh-process text.
  return "recovery.retry_fresh_process";
}

Fault make_fault(std::string_view code, std::string detail) {
  const FaultPolicy& p = policy_for(code);
  Fault f;
  // Keeps the caller's code even when unknown, so logs show it while the behaviour is
  // KW_UNCLASSIFIED's.
  f.code = std::string(code);
  // Translated now, so the summary follows the locale active when the fault was made, not when it
  // is shown.
  f.summary = i18n::tr(p.summary_key);
  f.detail = std::move(detail);
  f.severity = p.severity;
  f.decision = p.decision;
  f.recovery = p.recovery;
  return f;
}

int report_fault(Fault fault) {
  const log::Fields fields = {
      {"code", fault.code}, {"summary", fault.summary}, {"detail", fault.detail}};
  // Severity sets only the log level; whether a dialog appears depends on the decision alone.
  switch (fault.severity) {
    case S::Advisory: log::warn(kTarget, "Keepwell advisory", fields); break;
    case S::Warning: log::warn(kTarget, "Keepwell warning", fields); break;
    case S::Critical: log::error(kTarget, "Keepwell critical issue", fields); break;
  }
  // Continue faults return before any prompt is translated or the Qt application is created.
  if (fault.decision == D::Continue) return kNoDialog;

  const std::string recovery = i18n::tr(recovery_key(fault.recovery));
  const bool restart = fault.decision == D::Restart;
  // Fills the summary, code, detail and recovery placeholders of either the restart or the exit
  // prompt.
  const std::string text =
      i18n::format_tr(restart ? "decision.prompt.restart" : "decision.prompt.exit",
                      {{"summary", fault.summary},
                       {"code", fault.code},
                       {"detail", fault.detail},
                       {"recovery", recovery}});
  const std::string caption = i18n::tr("decision.title");

  // The box needs the Qt application; it is made here when the fault comes before the window.
  (void)app::gui_application();
  auto& presenter = platform::dialog_presenter();
  if (restart) {
    // Any answer other than Yes, including a closed box, counts as declined.
    return presenter.ask_yes_no_warning(caption, text) == platform::DialogAnswer::Yes
               ? kRestartAccepted
               : kDialogDeclined;
  }
  (void)presenter.show_error(caption, text);
  // The error box's answer is ignored, so an Exit decision always reports kDialogDeclined.
  return kDialogDeclined;
}

void exit_now(int code) {
  // std::_Exit runs no atexit handlers or static destructors, and whether it flushes stdio buffers
  // is implementation-defined, so both streams are flushed first.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

void handle_fatal_fault(Fault fault) {
  // relaunch_self never returns. So exit_now(1) runs only when the restart was refused or the box
  // only announced the exit.
  if (report_fault(std::move(fault)) == kRestartAccepted) relaunch_self();
  exit_now(1);
}

void relaunch_self() {
  auto exe = platform::executable_path();
  if (!exe) {
    // Both failure codes carry Exit decisions, so the user sees an error box before the process
    // ends with code 1.
    report_fault(make_fault(
        "KW_EXE_RESOLVE_FAILED",
        "Keepwell attempted self-correction but could not locate its own executable: " +
            exe.error()));
    exit_now(1);
  }
  // The copy gets an empty argument list. This process exits with 0 right after spawning it,
  // without waiting.
  auto pid = platform::spawn_process(*exe, {});
  if (!pid) {
    report_fault(make_fault(
        "KW_RESTART_FAILED",
        "Keepwell attempted self-correction but could not relaunch the app: " + pid.error()));
    exit_now(1);
  }
  exit_now(0);
}

std::u16string to_wide(std::string_view text) {
  std::u16string out;
  // No UTF-8 sequence yields more UTF-16 units than it has bytes (4 bytes give 2 units), so size +
  // 1 covers the terminator.
  out.reserve(text.size() + 1);
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  // The continuation test is bounds-checked, so a sequence cut off by the end of the text is
  // treated as invalid.
  auto cont = [&](std::size_t k) { return k < n && (s[k] & 0xC0) == 0x80; };
  while (i < n) {
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    const unsigned char c = s[i];
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
      cp = (char32_t(c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
      char32_t v = (char32_t(c & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      // Overlong three-byte forms and surrogates leave cp at U+FFFD with len 1, so each following
      // continuation byte also becomes its own U+FFFD.
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
        len = 3;
      }
    } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      char32_t v = (char32_t(c & 0x07) << 18) | (char32_t(s[i + 1] & 0x3F) << 12) |
                   (char32_t(s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
      // An F4 lead can still produce values above U+10FFFF, which this check turns into U+FFFD.
      if (v >= 0x10000 && v <= 0x10FFFF) {
        cp = v;
        len = 4;
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // Surrogate pair example: U+1F600 minus 0x10000 is 0xF600. That gives 0xD800 + 0x3D = 0xD83D
      // and 0xDC00 + 0x200 = 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  // The zero unit is counted in the string's size, so the data pointer addresses a terminated
  // buffer.
  out.push_back(u'\0');
  return out;
}

}  // namespace kw::decision
