// Any bytes in the diagnostics files give their records or an error text (the read-backs give
// none), never a crash; a record that reads is written again and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_files.h"
#include "startup/diagnostics.h"

namespace {

using namespace kw::startup;

// Field-by-field equality for each record type; round_trip picks the overload from the type its
// parser returns.
bool same(const SessionState& a, const SessionState& b) {
  return a.run_id == b.run_id && a.started_at_utc == b.started_at_utc && a.pid == b.pid &&
         a.version == b.version && a.locale == b.locale;
}

bool same(const ResumeNote& a, const ResumeNote& b) {
  return a.recovered_at_utc == b.recovered_at_utc && a.previous_run_id == b.previous_run_id &&
         a.previous_started_at_utc == b.previous_started_at_utc &&
         a.previous_pid == b.previous_pid && a.previous_version == b.previous_version &&
         a.previous_locale == b.previous_locale;
}

bool same(const StartupDiagnostics& a, const StartupDiagnostics& b) {
  return a.run_id == b.run_id && a.started_at_utc == b.started_at_utc && a.version == b.version &&
         a.locale == b.locale && a.fault_policy_count == b.fault_policy_count &&
         a.vault_exists == b.vault_exists && a.vault_unlocked == b.vault_unlocked &&
         a.inbox_count == b.inbox_count &&
         a.recovered_from_previous_ungraceful_exit == b.recovered_from_previous_ungraceful_exit;
}

// A failed parse must still carry a non-empty error text; a successful one is written back, parsed
// again, and must both succeed and compare equal through same, otherwise the run traps.
template <class Parse, class Write>
void round_trip(std::string_view text, Parse parse, Write write) {
  auto r = parse(text);
  if (!r.ok()) {
    if (r.error().empty()) __builtin_trap();
    return;
  }
  auto back = parse(write(*r));
  if (!back.ok() || !same(*back, *r)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The same bytes are tried as each of the three record types, so every input reaches all three
  // parsers.
  round_trip(text, parse_session_state, session_state_to_json);
  round_trip(text, parse_resume_note, resume_note_to_json);
  round_trip(text, parse_startup_diagnostics, startup_diagnostics_to_json);

  // The bytes are written into the file the read-back opens before each read; results are
  // discarded, since these readers only need to survive the input without crashing.
  kw::fuzz::put_data_file("diagnostics/resume_notes.jsonl", text);
  (void)read_last_resume_note();
  kw::fuzz::put_data_file("diagnostics/latest_startup.json", text);
  (void)read_latest_startup();
  return 0;
}
