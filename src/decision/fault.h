#pragma once
// Faults: failures that need a policy. A fault is made from a code and a detail text; the fault
// table gives the code its translated summary, a recovery text, a severity (which sets the log
// level) and a decision (no dialog, an error box announcing the exit, or a restart question).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kw::decision {

// Index of the recovery text key.
enum class FaultRecovery : std::uint8_t {
  BypassContinue = 0,
  RetryLaterContinue = 1,
  QuarantineContinue = 2,
  RetryFreshProcess = 3,
  ExitProtectVault = 4,
};

enum class FaultSeverity : std::uint8_t { Advisory = 0, Warning = 1, Critical = 2 };

// Continue: log only. Exit: an error box that announces the exit. Restart: ask whether to
// restart.
enum class FaultDecision : std::uint8_t { Continue = 0, Exit = 1, Restart = 2 };

struct FaultPolicy {
  std::string_view code;
  std::string_view summary_key;
  FaultRecovery recovery;
  FaultSeverity severity;
  FaultDecision decision;
};

inline constexpr std::size_t kFaultPolicyCount = 23;

// The fault table, in its fixed order. Every summary key is "fault.<code>.summary".
extern const std::array<FaultPolicy, kFaultPolicyCount> FAULT_TABLE;

// The policy of a code that is not in the table.
extern const FaultPolicy UNCLASSIFIED_POLICY;

// The policy of a code: the first table entry whose code equals it byte for byte, else the
// unclassified policy.
const FaultPolicy& policy_for(std::string_view code);

// The translation key of a recovery value ("recovery.retry_fresh_process", ...).
std::string_view recovery_key(FaultRecovery recovery);

struct Fault {
  std::string code;     // as the caller gave it, even when the table does not know it
  std::string summary;  // the policy's summary, translated when the fault was made
  std::string detail;   // the caller's message
  FaultSeverity severity = FaultSeverity::Warning;
  FaultDecision decision = FaultDecision::Restart;
  FaultRecovery recovery = FaultRecovery::RetryFreshProcess;
};

// Makes a fault from a code and a detail. Never fails.
Fault make_fault(std::string_view code, std::string detail);

// Result of report_fault.
inline constexpr int kNoDialog = 0;        // decision continue: logged only
inline constexpr int kDialogDeclined = 1;  // exit box acknowledged, restart refused, or no box
inline constexpr int kRestartAccepted = 2; // the restart question was answered Yes

// Logs the fault (target keepwell::decision, fields code, summary and detail; advisory and
// warning at WARN, critical at ERROR) and, unless its decision is continue, shows the dialog and
// waits for it. Callers that go on after a fault ignore the result.
int report_fault(Fault fault);

// Ends the run by the fault's policy: reports it, then restarts the program when the restart
// question was answered Yes, else ends the process with exit code 1. Never returns.
[[noreturn]] void handle_fatal_fault(Fault fault);

// Starts a new copy of the program (no arguments, same working folder, environment and standard
// handles) and ends this process with exit code 0; when that cannot be done, reports
// KW_EXE_RESOLVE_FAILED or KW_RESTART_FAILED and ends with exit code 1. Never returns.
[[noreturn]] void relaunch_self();

// Ends the process at once with `code`, after flushing the standard streams. No other clean-up
// of the program's own runs (the window is not closed, the diagnostics' session state stays).
[[noreturn]] void exit_now(int code);

// The UTF-16 code units of a UTF-8 text followed by one zero unit (the form a native message
// box takes). A byte sequence that is not UTF-8 becomes U+FFFD.
std::u16string to_wide(std::string_view text);

}  // namespace kw::decision
