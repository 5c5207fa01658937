#pragma once
// The diagnostics folder: which run is under way (session_state.json), the runs that ended
// without a clean shutdown (resume_notes.jsonl) and the latest start (latest_startup.json).
//
// A run writes its session state early in start-up and removes it at its clean shutdown, so a
// session state found at the next start means the previous run ended some other way; that
// start turns it into one resume note.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/random.h"
#include "common/result.h"
#include "common/time.h"

namespace kw::startup {

struct SessionState {
  std::string run_id;
  std::string started_at_utc;
  std::uint32_t pid = 0;
  std::string version;
  std::string locale;
};

struct ResumeNote {
  std::string recovered_at_utc;
  std::string previous_run_id;
  std::string previous_started_at_utc;
  std::uint32_t previous_pid = 0;
  std::string previous_version;
  std::string previous_locale;
};

struct StartupDiagnostics {
  std::string run_id;
  std::string started_at_utc;
  std::string version;
  std::string locale;
  std::uint32_t fault_policy_count = 0;
  bool vault_exists = false;
  bool vault_unlocked = false;
  std::uint64_t inbox_count = 0;
  bool recovered_from_previous_ungraceful_exit = false;
};

// Where times, run ids and the process id come from. Tests fix them to compare bytes.
struct DiagnosticsSources {
  Clock clock = system_clock();
  UuidSource new_run_id = system_uuid_source();
  std::uint32_t pid = current_process_id();

  static std::uint32_t current_process_id();
};

// What write_startup_diagnostics asks about the vault and the inbox, in this order. The
// application body hands in the vault's and the inbox's own answers; all three are required.
struct StartupProbes {
  std::function<bool()> vault_exists;
  std::function<bool()> vault_unlocked;
  std::function<std::uint64_t()> inbox_count;  // 0 when the folder cannot be listed
};

struct DiagnosticsStart {
  std::string run_id;
  bool recovered = false;  // the previous run ended without a clean shutdown
};

// Paths, worked out afresh from the data folder at every call.
std::filesystem::path diagnostics_dir();
std::filesystem::path session_state_path();
std::filesystem::path resume_notes_path();
std::filesystem::path latest_startup_path();

// Record texts: pretty files (two-space indentation, no final newline), compact note lines.
std::string session_state_to_json(const SessionState& state);
std::string resume_note_to_json(const ResumeNote& note);
std::string startup_diagnostics_to_json(const StartupDiagnostics& diag);
Result<SessionState> parse_session_state(std::string_view text);
Result<ResumeNote> parse_resume_note(std::string_view text);
Result<StartupDiagnostics> parse_startup_diagnostics(std::string_view text);

// Creates the diagnostics folder, turns a leftover session state into a resume note, and
// writes this run's session state. A leftover session state or notes file that is there but
// does not read is moved aside ("{name}.damaged-{UTC time}") with a warning, so one bad write
// never stops every later start; no note is made from a damaged session state. Only when such
// a file cannot be moved does the start stop. The error text becomes
// KW_RUNTIME_DIAGNOSTICS_START_FAILED.
Result<DiagnosticsStart> start_diagnostics(const std::string& locale,
                                           const DiagnosticsSources& sources = {});

// Writes latest_startup.json. The error text becomes KW_RUNTIME_DIAGNOSTICS_WRITE_FAILED.
// When `recovered` is true the caller then logs the recovery warning
// (log_recovered_from_ungraceful_exit).
Status write_startup_diagnostics(const std::string& run_id, const std::string& locale,
                                 std::uint32_t fault_policy_count, bool recovered,
                                 const StartupProbes& probes,
                                 const DiagnosticsSources& sources = {});

// WARN "Keepwell recovered from a previous ungraceful exit", target "keepwell".
void log_recovered_from_ungraceful_exit();

// The latest start, or nothing when the file is missing, unreadable or invalid.
std::optional<StartupDiagnostics> read_latest_startup();

// The newest resume note (the last line that is not blank), or nothing when the file is
// missing or unreadable, has no such line, or that line is not a valid note.
std::optional<ResumeNote> read_last_resume_note();

// Removes session_state.json after a clean shutdown; a missing file is fine. The error text
// becomes KW_RUNTIME_DIAGNOSTICS_FINISH_FAILED.
Status finish_diagnostics();

}  // namespace kw::startup
