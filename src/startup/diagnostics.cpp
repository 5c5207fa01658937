/*
 * Keeps the diagnostics folder's three files. start_diagnostics turns a leftover session state
 * into an appended resume note and writes this run's state. write_startup_diagnostics records the
 * latest start, and finish_diagnostics removes the state at a clean shutdown. Each record has a
 * JSON builder and a parser over the same key names, and each file is written through
 * write_file_atomic inside serialize, so a writer exception becomes an error text. The reading
 * helpers treat missing, unreadable and invalid files alike as nothing, while start-up moves
 * damaged files aside instead of failing.
 */
#include "startup/diagnostics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/log.h"
#include "common/strict_json.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "common/text.h"

namespace kw::startup {
namespace {

// Set at build time and written as the version into both the session state and the latest-start
// record, so a resume note shows which version the ended run had.
constexpr std::string_view kAppVersion = KW_APP_VERSION;

std::string shown(const std::filesystem::path& p) { return p.string(); }

// A path exists when its metadata can be read.
bool metadata_readable(const std::filesystem::path& p) {
  struct stat st {};
  // Any stat failure counts as absent, not only a missing file, so a session state whose metadata
  // cannot be read is treated as no leftover at all.
  return ::stat(p.c_str(), &st) == 0;
}

// Removes a file; a file that is already gone counts as removed.
Status remove_file(const std::filesystem::path& p) {
  // Only ENOENT is forgiven and any other errno becomes the error text, so removal succeeds when
  // the file vanished in the meantime.
  if (::unlink(p.c_str()) != 0 && errno != ENOENT) return err(os_error_text(errno));
  return {};
}

// ordered_json keeps insertion order, so the file's keys appear in exactly this order; the names
// must match the key list parse_session_state hands its reader.
ordered_json session_state_json(const SessionState& s) {
  ordered_json j;
  j["run_id"] = s.run_id;
  j["started_at_utc"] = s.started_at_utc;
  j["pid"] = s.pid;
  j["version"] = s.version;
  j["locale"] = s.locale;
  return j;
}

ordered_json resume_note_json(const ResumeNote& n) {
  ordered_json j;
  j["recovered_at_utc"] = n.recovered_at_utc;
  j["previous_run_id"] = n.previous_run_id;
  j["previous_started_at_utc"] = n.previous_started_at_utc;
  j["previous_pid"] = n.previous_pid;
  j["previous_version"] = n.previous_version;
  j["previous_locale"] = n.previous_locale;
  return j;
}

ordered_json startup_diagnostics_json(const StartupDiagnostics& d) {
  ordered_json j;
  j["run_id"] = d.run_id;
  j["started_at_utc"] = d.started_at_utc;
  j["version"] = d.version;
  j["locale"] = d.locale;
  j["fault_policy_count"] = d.fault_policy_count;
  j["vault_exists"] = d.vault_exists;
  j["vault_unlocked"] = d.vault_unlocked;
  j["inbox_count"] = d.inbox_count;
  j["recovered_from_previous_ungraceful_exit"] = d.recovered_from_previous_ungraceful_exit;
  return j;
}

// Serialises, turning the writer's refusal (text that is not UTF-8) into an error text.
template <class F>
Result<std::string> serialize(F&& dump) {
  try {
    return dump();
  } catch (const nlohmann::json::exception& e) {
    std::string what = e.what();
    // The library prefixes its message with a bracketed tag, and only the text after the first "]
    // " is kept: "[x] bad byte" becomes "bad byte". A message without that shape is kept whole.
    if (!what.empty() && what[0] == '[') {
      auto end = what.find("] ");
      if (end != std::string::npos) what = what.substr(end + 2);
    }
    return err(what);
  }
}

std::optional<std::string> read_if_exists(const std::filesystem::path& p) {
  // A file that is absent, unreadable or whose read fails all give nothing, so callers cannot tell
  // these cases apart.
  if (!metadata_readable(p)) return std::nullopt;
  auto text = read_file(p);
  if (!text.ok()) return std::nullopt;
  return std::move(text).value();
}

// The last line that is not blank, without the carriage return at its end. Earlier lines are
// never looked at.
std::optional<std::string_view> last_filled_line(std::string_view text) {
  // Works backward one line at a time. For "a\nb\n\r\n" the last piece is empty, then "\r" trims
  // to empty, then "b" is returned; text with no filled line, empty text included, yields nothing.
  for (;;) {
    const auto nl = text.rfind('\n');
    std::string_view line = nl == std::string_view::npos ? text : text.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!is_blank(line)) return line;
    if (nl == std::string_view::npos) return std::nullopt;
    text = text.substr(0, nl);
  }
}

// True when the newest note of `notes` already records `state`'s run.
bool notes_last_run(std::string_view notes, const SessionState& state) {
  auto line = last_filled_line(notes);
  // Empty or all-blank notes mean the run was never noted.
  if (!line) return false;
  auto note = parse_resume_note(*line);
  // Only run id, start time and pid are compared. recovered_at_utc changes on every start and
  // would never match, and version and locale are not compared.
  return note.ok() && note->previous_run_id == state.run_id &&
         note->previous_started_at_utc == state.started_at_utc && note->previous_pid == state.pid;
}

// The leftover session state, with the start's error text when it does not read.
Result<SessionState> read_session_state(const std::filesystem::path& p) {
  auto text = read_file(p);
  // The same error text serves as the reason passed to set_aside and, if the move fails, as the
  // start's error.
  if (!text.ok()) return err("Cannot read " + shown(p) + ": " + text.error());
  auto state = parse_session_state(*text);
  if (!state.ok()) return err("Invalid JSON in " + shown(p) + ": " + state.error());
  return state;
}

// A diagnostics file that is there but does not read goes aside ("{name}.damaged-{time}") with
// a warning, and the start goes on without it. False when it could not be moved: it stays, and
// the start stops as it would have without the move.
bool set_aside(const std::filesystem::path& p, std::string_view why) {
  return set_aside_damaged(p, why, "keepwell").ok();
}

}  // namespace

std::uint32_t DiagnosticsSources::current_process_id() {
  return static_cast<std::uint32_t>(platform::current_pid());
}

std::filesystem::path diagnostics_dir() { return platform::data_dir() / "diagnostics"; }
std::filesystem::path session_state_path() { return diagnostics_dir() / "session_state.json"; }
std::filesystem::path resume_notes_path() { return diagnostics_dir() / "resume_notes.jsonl"; }
std::filesystem::path latest_startup_path() { return diagnostics_dir() / "latest_startup.json"; }

std::string session_state_to_json(const SessionState& state) {
  return to_pretty(session_state_json(state));
}
std::string resume_note_to_json(const ResumeNote& note) {
  // Compact output keeps each note on a single line, which last_filled_line and
  // read_last_resume_note rely on to find the newest note.
  return to_compact(resume_note_json(note));
}
std::string startup_diagnostics_to_json(const StartupDiagnostics& diag) {
  return to_pretty(startup_diagnostics_json(diag));
}

Result<SessionState> parse_session_state(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc.ok()) return err(doc.error());
  // Fields are read unconditionally and r.ok() is checked once at the end; whatever the reader
  // recorded becomes the error, and the partly filled record is dropped.
  RecordReader r(*doc, "SessionState", {"run_id", "started_at_utc", "pid", "version", "locale"},
                 /*allow_array=*/false);
  SessionState s;
  s.run_id = r.str("run_id");
  s.started_at_utc = r.str("started_at_utc");
  s.pid = r.u32("pid");
  s.version = r.str("version");
  s.locale = r.str("locale");
  if (!r.ok()) return err(r.error());
  return s;
}

Result<ResumeNote> parse_resume_note(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc.ok()) return err(doc.error());
  RecordReader r(*doc, "ResumeNote",
                 {"recovered_at_utc", "previous_run_id", "previous_started_at_utc", "previous_pid",
                  "previous_version", "previous_locale"},
                 /*allow_array=*/false);
  ResumeNote n;
  n.recovered_at_utc = r.str("recovered_at_utc");
  n.previous_run_id = r.str("previous_run_id");
  n.previous_started_at_utc = r.str("previous_started_at_utc");
  n.previous_pid = r.u32("previous_pid");
  n.previous_version = r.str("previous_version");
  n.previous_locale = r.str("previous_locale");
  if (!r.ok()) return err(r.error());
  return n;
}

Result<StartupDiagnostics> parse_startup_diagnostics(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc.ok()) return err(doc.error());
  RecordReader r(*doc, "StartupDiagnostics",
                 {"run_id", "started_at_utc", "version", "locale", "fault_policy_count",
                  "vault_exists", "vault_unlocked", "inbox_count",
                  "recovered_from_previous_ungraceful_exit"},
                 /*allow_array=*/false);
  StartupDiagnostics d;
  d.run_id = r.str("run_id");
  d.started_at_utc = r.str("started_at_utc");
  d.version = r.str("version");
  d.locale = r.str("locale");
  d.fault_policy_count = r.u32("fault_policy_count");
  d.vault_exists = r.boolean("vault_exists");
  d.vault_unlocked = r.boolean("vault_unlocked");
  d.inbox_count = r.u64("inbox_count");
  d.recovered_from_previous_ungraceful_exit = r.boolean("recovered_from_previous_ungraceful_exit");
  if (!r.ok()) return err(r.error());
  return d;
}

Result<DiagnosticsStart> start_diagnostics(const std::string& locale,
                                           const DiagnosticsSources& sources) {
  const auto dir = diagnostics_dir();
  // The folder comes first because every later read, set-aside and write happens inside it;
  // failing here stops the start before any file is touched.
  if (Status s = create_dirs_private(dir); !s.ok()) {
    return err("Cannot create diagnostics directory " + shown(dir) + ": " + s.error());
  }

  bool recovered = false;
  const auto state_path = session_state_path();
  std::optional<SessionState> previous;
  if (metadata_readable(state_path)) {
    auto leftover = read_session_state(state_path);
    // An unreadable or invalid leftover is moved aside and leaves previous empty, so neither a
    // note nor the recovered flag comes from it; only a failed move stops the start.
    if (!leftover.ok() && !set_aside(state_path, leftover.error())) return err(leftover.error());
    if (leftover.ok()) previous = std::move(leftover).value();
  }
  if (previous) {
    // recovered_at_utc is this start's clock reading; every other field is copied from the
    // leftover state.
    const ResumeNote note{rfc3339_utc(sources.clock()), previous->run_id,
                          previous->started_at_utc,     previous->pid,
                          previous->version,            previous->locale};
    const auto notes_path = resume_notes_path();
    // The note line is serialised before the notes file is touched, so text the writer refuses
    // leaves both notes and state unchanged.
    auto line = serialize([&] { return resume_note_to_json(note); });
    if (!line.ok()) {
      return err("Cannot serialize JSONL for " + shown(notes_path) + ": " + line.error());
    }

    // Appending rewrites the whole file through a temporary one, so a crash leaves either
    // the old notes or the old notes and the new line, never a torn file.
    std::string notes;
    if (metadata_readable(notes_path)) {
      auto old = read_file(notes_path);
      // When old notes could not be read but were moved aside, notes stays empty and the rewritten
      // file holds only the new line.
      if (old.ok()) {
        notes = std::move(old).value();
      } else if (const std::string why = "Cannot read " + shown(notes_path) + ": " + old.error();
                 !set_aside(notes_path, why)) {
        return err(why);
      }
    }
    // A start that ended between writing the note and removing the state it came from
    // leaves that run noted already: it is not noted twice.
    if (!notes_last_run(notes, *previous)) {
      // The newline goes only between lines, so the file never ends with one: "n1" plus "n2"
      // becomes "n1\nn2".
      if (!notes.empty()) notes += '\n';
      notes += *line;
      if (Status s = write_file_atomic(notes_path, notes); !s.ok()) {
        return err("Cannot write " + shown(notes_path) + ": " + s.error());
      }
    }

    // Removal comes only after the note is written; a removal failure stops the start with the
    // note already kept.
    if (Status s = remove_file(state_path); !s.ok()) {
      return err("Cannot clear previous diagnostics session state " + shown(state_path) + ": " +
                 s.error());
    }
    // recovered is true also when the note was already present and nothing was appended.
    recovered = true;
  }

  // The clock is read again here, so this run's start time can be later than the note's
  // recovered_at_utc; the run id is fresh from sources.
  const SessionState state{sources.new_run_id(), rfc3339_utc(sources.clock()), sources.pid,
                           std::string(kAppVersion), locale};
  auto text = serialize([&] { return session_state_to_json(state); });
  if (!text.ok()) return err("Cannot serialize JSON for " + shown(state_path) + ": " + text.error());
  if (Status s = write_file_atomic(state_path, *text); !s.ok()) {
    return err("Cannot write " + shown(state_path) + ": " + s.error());
  }
  return DiagnosticsStart{state.run_id, recovered};
}

Status write_startup_diagnostics(const std::string& run_id, const std::string& locale,
                                 std::uint32_t fault_policy_count, bool recovered,
                                 const StartupProbes& probes, const DiagnosticsSources& sources) {
  StartupDiagnostics d;
  // started_at_utc here is the clock at the time of this write, read before the probes, not the
  // session state's start time.
  d.started_at_utc = rfc3339_utc(sources.clock());
  // The probes are called in declaration order; each must be set, since calling an empty
  // std::function throws std::bad_function_call.
  d.vault_exists = probes.vault_exists();
  d.vault_unlocked = probes.vault_unlocked();
  d.inbox_count = probes.inbox_count();
  d.run_id = run_id;
  d.version = std::string(kAppVersion);
  d.locale = locale;
  d.fault_policy_count = fault_policy_count;
  d.recovered_from_previous_ungraceful_exit = recovered;

  const auto path = latest_startup_path();
  auto text = serialize([&] { return startup_diagnostics_to_json(d); });
  if (!text.ok()) return err("Cannot serialize JSON for " + shown(path) + ": " + text.error());
  if (Status s = write_file_atomic(path, *text); !s.ok()) {
    return err("Cannot write " + shown(path) + ": " + s.error());
  }
  return {};
}

void log_recovered_from_ungraceful_exit() {
  log::warn("keepwell", "Keepwell recovered from a previous ungraceful exit");
}

std::optional<StartupDiagnostics> read_latest_startup() {
  auto text = read_if_exists(latest_startup_path());
  if (!text) return std::nullopt;
  auto diag = parse_startup_diagnostics(*text);
  if (!diag.ok()) return std::nullopt;
  return std::move(diag).value();
}

std::optional<ResumeNote> read_last_resume_note() {
  auto text = read_if_exists(resume_notes_path());
  if (!text) return std::nullopt;
  // Only the last filled line is parsed; an invalid last line gives nothing even when earlier
  // notes are valid.
  auto line = last_filled_line(*text);
  if (!line) return std::nullopt;
  auto note = parse_resume_note(*line);
  if (!note.ok()) return std::nullopt;
  return std::move(note).value();
}

Status finish_diagnostics() {
  const auto path = session_state_path();
  // A state whose metadata cannot be read, missing included, is treated as already gone and
  // reported as success.
  if (!metadata_readable(path)) return {};
  if (Status s = remove_file(path); !s.ok()) {
    return err("Cannot remove diagnostics session state " + shown(path) + ": " + s.error());
  }
  return {};
}

}  // namespace kw::startup
