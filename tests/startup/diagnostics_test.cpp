/*
 * Tests the startup diagnostics files kept in a diagnostics folder under the home folder. A start
 * writes the session state and a clean finish removes it; a start that still finds a state appends
 * a one-line resume note for the unfinished run. There is also a startup report that can be
 * written and read back. Helpers supply a stepping clock, numbered run ids and probes that record
 * the order they are asked in, so the written bytes can be compared exactly. Other cases cover
 * damaged files and folders in a file's place being set aside, error texts that name the file, the
 * single recovery warning, and probe processes killed with SIGKILL mid-session or mid-write.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/log.h"
#include "startup/diagnostics.h"
#include "support/damaged_files.h"
#include "support/test_env.h"
#include "support/wait.h"
#include "support/write_protect.h"

namespace kw::startup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Binary mode keeps every byte as written, carriage returns included, so the tests compare file
// contents byte for byte.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream truncates or creates the file and closes at the end of the statement, so
// the bytes are on disk before the next line runs; an empty string leaves an existing, empty file.
void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Builds a UTC instant on one fixed day, so the expected timestamps are fixed. A nonzero ms shows
// up as a fraction: at(9, 30, 0, 123ms) is written "09:30:00.123+00:00", while at(9, 30, 1) is
// written "09:30:01+00:00" with no fraction.
TimePoint at(int hour, int minute, int second, milliseconds ms = {}) {
  return TimePoint(sys_days(year(2024) / May / 1) + hours(hour) + minutes(minute) +
                   seconds(second) + ms);
}

// Fixed sources: the clock steps through the given times, run ids are numbered.
DiagnosticsSources fixed(std::vector<TimePoint> times, std::uint32_t pid = 4242) {
  // The counters sit behind shared pointers so every copy of the two callbacks advances the same
  // position, however often the sources are copied.
  auto next_time = std::make_shared<std::size_t>(0);
  auto next_id = std::make_shared<int>(0);
  DiagnosticsSources s;
  // Each clock read takes the next listed time, and at() throws once the list runs out, so a test
  // lists exactly as many reads as a start makes. A start that recovers reads twice: the first
  // read stamps the note's recovered_at_utc, for example 10:00:00 in the ungraceful-end test.
  s.clock = [times, next_time] { return times.at((*next_time)++); };
  // The first call yields the id ending in 1 that kSessionA and the notes expect; the second call
  // ends in 2.
  s.new_run_id = [next_id] {
    return "00000000-0000-4000-8000-00000000000" + std::to_string(++*next_id);
  };
  s.pid = pid;
  return s;
}

// Each probe returns its fixed value and, when order is given, first appends its own name, so a
// test can check which probes were asked and in what sequence. The pointer is copied into the
// callbacks, so the vector must outlive them.
StartupProbes probes(bool exists, bool unlocked, std::uint64_t inbox,
                     std::vector<std::string>* order = nullptr) {
  return {[=] {
            if (order) order->push_back("vault_exists");
            return exists;
          },
          [=] {
            if (order) order->push_back("vault_unlocked");
            return unlocked;
          },
          [=] {
            if (order) order->push_back("inbox_count");
            return inbox;
          }};
}

// The exact session state written by a first start with locale fr at 09:30:00.123 and pid 4242. It
// has two-space indentation and no final line feed. The version comes from the program itself, not
// from the sources.
const std::string kSessionA =
    "{\n"
    "  \"run_id\": \"00000000-0000-4000-8000-000000000001\",\n"
    "  \"started_at_utc\": \"2024-05-01T09:30:00.123+00:00\",\n"
    "  \"pid\": 4242,\n"
    "  \"version\": \"0.3.1\",\n"
    "  \"locale\": \"fr\"\n"
    "}";

TEST(Diagnostics, FirstStartWritesTheSessionStateExactly) {
  auto started = start_diagnostics("fr", fixed({at(9, 30, 0, 123ms)}));
  ASSERT_TRUE(started.ok()) << started.error();
  EXPECT_EQ(started->run_id, "00000000-0000-4000-8000-000000000001");
  EXPECT_FALSE(started->recovered);
  EXPECT_EQ(diagnostics_dir(), test::home_dir() / ".keepwell" / "diagnostics");
  EXPECT_EQ(slurp(session_state_path()), kSessionA);
  EXPECT_FALSE(fs::exists(resume_notes_path()));
  // Only the permission bits are compared, masked with 0777: the folder must be 0700 and the file
  // 0600.
  struct stat st {};
  ::stat(diagnostics_dir().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::stat(session_state_path().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Diagnostics, StartupFileIsExactAndAsksVaultThenInbox) {
  // The folder is made here because this test calls write_startup_diagnostics without a start
  // before it.
  fs::create_directories(diagnostics_dir());
  std::vector<std::string> order;
  ASSERT_TRUE(write_startup_diagnostics("00000000-0000-4000-8000-000000000001", "de", 23, true,
                                        probes(true, false, 3, &order), fixed({at(9, 30, 1)}))
                  .ok());
  // The report asks whether the vault exists, then whether it is unlocked, then counts the inbox;
  // this test pins that order.
  EXPECT_EQ(order, (std::vector<std::string>{"vault_exists", "vault_unlocked", "inbox_count"}));
  EXPECT_EQ(slurp(latest_startup_path()),
            "{\n"
            "  \"run_id\": \"00000000-0000-4000-8000-000000000001\",\n"
            "  \"started_at_utc\": \"2024-05-01T09:30:01+00:00\",\n"
            "  \"version\": \"0.3.1\",\n"
            "  \"locale\": \"de\",\n"
            "  \"fault_policy_count\": 23,\n"
            "  \"vault_exists\": true,\n"
            "  \"vault_unlocked\": false,\n"
            "  \"inbox_count\": 3,\n"
            "  \"recovered_from_previous_ungraceful_exit\": true\n"
            "}");
  // The read-back parses the file just written, so the fields must survive the round trip.
  auto back = read_latest_startup();
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->recovered_from_previous_ungraceful_exit);
  EXPECT_EQ(back->inbox_count, 3u);
  EXPECT_EQ(back->locale, "de");
}

TEST(Diagnostics, UngracefulEndsBecomeOneCompactLineEach) {
  // The first start leaves its state behind, as a run that ended without finish_diagnostics would.
  ASSERT_TRUE(start_diagnostics("fr", fixed({at(9, 30, 0, 123ms)})).ok());
  // No clean shutdown: the next start records the first run.
  auto second = start_diagnostics("en", fixed({at(10, 0, 0), at(10, 0, 0, 500ms)}, 5151));
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_TRUE(second->recovered);
  // A note is one compact JSON line with the keys in this order. The previous_* values are copied
  // from the leftover state, kSessionA.
  const std::string note1 =
      R"({"recovered_at_utc":"2024-05-01T10:00:00+00:00",)"
      R"("previous_run_id":"00000000-0000-4000-8000-000000000001",)"
      R"("previous_started_at_utc":"2024-05-01T09:30:00.123+00:00","previous_pid":4242,)"
      R"("previous_version":"0.3.1","previous_locale":"fr"})";
  EXPECT_EQ(slurp(resume_notes_path()), note1);
  EXPECT_NE(slurp(session_state_path()), kSessionA);
  // The state now describes the second run, whose pid in the sources is 5151.
  EXPECT_NE(slurp(session_state_path()).find("\"pid\": 5151"), std::string::npos);

  // Again without a clean shutdown: two lines joined by one line feed, none at the end.
  auto third = start_diagnostics("en", fixed({at(11, 0, 0), at(11, 0, 1)}));
  // A third start without a finish finds the second run's state and appends a second note.
  ASSERT_TRUE(third.ok());
  const std::string notes = slurp(resume_notes_path());
  // The first line feed sits right after note1, so the first note is kept untouched and the second
  // follows a single separator.
  ASSERT_EQ(notes.find('\n'), note1.size());
  EXPECT_EQ(notes.substr(0, note1.size()), note1);
  EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 1);
  EXPECT_NE(notes.back(), '\n');
  // The last note describes the second run (pid 5151, locale en), recovered at the third start's
  // first clock read, 11:00:00.
  auto last = read_last_resume_note();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->recovered_at_utc, "2024-05-01T11:00:00+00:00");
  EXPECT_EQ(last->previous_pid, 5151u);
  EXPECT_EQ(last->previous_locale, "en");
}

TEST(Diagnostics, CleanShutdownLeavesNothingToRecover) {
  // With default sources the real clock and generated run ids are used.
  ASSERT_TRUE(start_diagnostics("en").ok());
  ASSERT_TRUE(finish_diagnostics().ok());
  EXPECT_FALSE(fs::exists(session_state_path()));
  // Finishing a second time finds no state file and still succeeds.
  EXPECT_TRUE(finish_diagnostics().ok()) << "a missing file is no error";
  auto next = start_diagnostics("en");
  ASSERT_TRUE(next.ok());
  EXPECT_FALSE(next->recovered);
  EXPECT_FALSE(fs::exists(resume_notes_path()));
  // A real run id: 36 lower-case characters in 8-4-4-4-12 groups, version 4.
  EXPECT_EQ(next->run_id.size(), 36u);
  // Index 14 is the first character of the third group (8 characters, hyphen, 4 characters,
  // hyphen), which holds the UUID version digit.
  EXPECT_EQ(next->run_id[14], '4');
}

TEST(Diagnostics, NotesFileEndingInALineFeedGetsAnEmptyLine) {
  fs::create_directories(diagnostics_dir());
  const std::string old_note =
      R"({"recovered_at_utc":"a","previous_run_id":"b","previous_started_at_utc":"c",)"
      R"("previous_pid":1,"previous_version":"d","previous_locale":"e"})";
  // The notes already end in a line feed, and appending still adds its own separator, so an empty
  // line stands between the old note and the new one.
  write_bytes(resume_notes_path(), old_note + "\n");
  write_bytes(session_state_path(), kSessionA);
  // Both clock reads give 12:00:00, the first of them being the new note's recovered_at_utc.
  ASSERT_TRUE(start_diagnostics("en", fixed({at(12, 0, 0), at(12, 0, 0)})).ok());
  const std::string notes = slurp(resume_notes_path());
  EXPECT_TRUE(notes.starts_with(old_note + "\n\n{")) << notes;
  auto last = read_last_resume_note();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->recovered_at_utc, "2024-05-01T12:00:00+00:00");
}

TEST(Diagnostics, LastResumeNoteIsTheLastLineThatIsNotBlank) {
  const std::string good1 =
      R"({"recovered_at_utc":"T1","previous_run_id":"r","previous_started_at_utc":"s",)"
      R"("previous_pid":7,"previous_version":"0.3.1","previous_locale":"en"})";
  const std::string good2 =
      R"({"recovered_at_utc":"T2","previous_run_id":"r","previous_started_at_utc":"s",)"
      R"("previous_pid":8,"previous_version":"0.3.1","previous_locale":"en","extra":[1]})";
  // Each case writes a whole notes file; an empty recovered_at means the reader must return no
  // note.
  struct Case {
    const char* name;
    std::string content;
    std::optional<std::string> recovered_at;  // nothing: no note
  };
  // Only the last line that is not blank is parsed, and if it fails there is no fallback to
  // earlier lines. Carriage returns and lines of only white space are skipped, and unknown keys
  // such as "extra" are accepted. A missing field, a pid given as text or a repeated key makes the
  // note invalid.
  const std::vector<Case> cases = {
      {"one line", good1, "T1"},
      {"newest wins", good1 + "\n" + good2, "T2"},
      {"CRLF lines", good1 + "\r\n" + good2 + "\r\n", "T2"},
      {"blank and white-space lines at the end", good2 + "\n\n  \t\n\r\n", "T2"},
      {"damaged earlier line does not matter", "{garbage\n" + good1, "T1"},
      {"damaged last line hides the earlier ones", good1 + "\n" + good2.substr(0, 40), std::nullopt},
      {"last line missing a field", good1 + "\n" + R"({"recovered_at_utc":"T3"})", std::nullopt},
      {"pid as text", good1 + "\n" + R"({"recovered_at_utc":"T3","previous_run_id":"r","previous_started_at_utc":"s","previous_pid":"8","previous_version":"v","previous_locale":"en"})", std::nullopt},
      {"repeated key", good1 + "\n" + R"({"recovered_at_utc":"T3","recovered_at_utc":"T4","previous_run_id":"r","previous_started_at_utc":"s","previous_pid":8,"previous_version":"v","previous_locale":"en"})", std::nullopt},
      {"empty file", "", std::nullopt},
      {"only blank lines", "\n \n\r\n", std::nullopt},
  };
  fs::create_directories(diagnostics_dir());
  // Before anything is written the notes file does not exist, which is read as no note.
  EXPECT_FALSE(read_last_resume_note().has_value()) << "no file";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(resume_notes_path(), c.content);
    auto note = read_last_resume_note();
    ASSERT_EQ(note.has_value(), c.recovered_at.has_value());
    if (note) {
      EXPECT_EQ(note->recovered_at_utc, *c.recovered_at);
    }
  }
}

TEST(Diagnostics, LatestStartupReadBackTreatsBadFilesAsAbsent) {
  fs::create_directories(diagnostics_dir());
  EXPECT_FALSE(read_latest_startup().has_value());
  // Truncated JSON, a text value where a boolean belongs, and later a folder at the file's path
  // are each read as no report.
  write_bytes(latest_startup_path(), "{\"run_id\": \"x\"");
  EXPECT_FALSE(read_latest_startup().has_value());
  write_bytes(latest_startup_path(),
              R"({"run_id":"x","started_at_utc":"t","version":"v","locale":"en",)"
              R"("fault_policy_count":23,"vault_exists":"yes","vault_unlocked":false,)"
              R"("inbox_count":0,"recovered_from_previous_ungraceful_exit":false})");
  EXPECT_FALSE(read_latest_startup().has_value());
  fs::remove(latest_startup_path());
  fs::create_directory(latest_startup_path());
  EXPECT_FALSE(read_latest_startup().has_value());
}

// Log records of one level, collected while the object lives.
class LogCapture {
 public:
  // The constructor installs a sink that stores every record and keeps the sink it replaced; the
  // destructor puts that one back. Captures can therefore nest, and a new capture starts empty.
  // The sink holds this, so the object must stay in place while it lives.
  LogCapture() : previous_(log::set_sink([this](const log::Record& r) { records_.push_back(r); })) {}
  ~LogCapture() { log::set_sink(previous_); }
  // Only warnings are returned, filtered from everything the sink received.
  std::vector<log::Record> warnings() const {
    std::vector<log::Record> out;
    for (const auto& r : records_) {
      if (r.level == log::Level::Warn) out.push_back(r);
    }
    return out;
  }

 private:
  std::vector<log::Record> records_;
  log::Sink previous_;
};

// One bad write must not stop every later start: the damaged file goes aside, kept for a look,
// and the start goes on with a fresh session state of its own.
TEST(Diagnostics, DamagedSessionStateIsSetAsideAndTheStartGoesOn) {
  // Every case is content that does not parse as a session state, including valid JSON that lacks
  // the locale field.
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"truncated", kSessionA.substr(0, 60)},
      {"empty", ""},
      {"not JSON", "session state\n"},
      {"not UTF-8", "{\"run_id\": \"\xFF\"}"},
      {"a field missing", R"({"run_id": "x", "started_at_utc": "t", "pid": 1, "version": "v"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder so exactly one set-aside copy can exist.
    fs::remove_all(diagnostics_dir());
    fs::create_directories(diagnostics_dir());
    write_bytes(session_state_path(), c.content);

    LogCapture log;
    auto started = start_diagnostics("en");
    ASSERT_TRUE(started.ok()) << started.error();
    // The damaged state names no run, so nothing is recovered and no notes file appears.
    EXPECT_FALSE(started->recovered) << "a damaged state names no run to note";
    EXPECT_FALSE(fs::exists(resume_notes_path()));
    // The fresh state written by this start parses and names the start's own run id.
    auto fresh = parse_session_state(slurp(session_state_path()));
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    EXPECT_EQ(fresh->run_id, started->run_id);

    // The set-aside copy keeps the original bytes and is readable and writable by the owner only.
    const auto aside = test::damaged_copies(session_state_path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(slurp(aside[0]), c.content);
    EXPECT_EQ(fs::status(aside[0]).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Exactly one warning is logged. It gives the set-aside path, then the parse error, which
    // begins with "Invalid JSON in" and the state's path even when the JSON itself is well formed.
    const auto warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].message.starts_with("Damaged session_state.json moved aside to " +
                                                aside[0].string() + ": Invalid JSON in " +
                                                session_state_path().string() + ": "))
        << warnings[0].message;

    // The next start after a clean end is clean: nothing recovered, nothing moved again.
    ASSERT_TRUE(finish_diagnostics().ok());
    LogCapture next_log;
    auto next = start_diagnostics("en");
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_FALSE(next->recovered);
    EXPECT_TRUE(next_log.warnings().empty());
    // The later clean start moves nothing, so the list of copies is unchanged.
    EXPECT_EQ(test::damaged_copies(session_state_path()), aside);
  }
}

// A folder in the place of a diagnostics file cannot be read: it goes aside as a damaged file
// does, whole, and the start goes on.
TEST(Diagnostics, FolderInAFilesPlaceIsSetAsideWhole) {
  // Runs once with a folder at the session state's path and once at the notes file's path.
  for (const fs::path& taken : {session_state_path(), resume_notes_path()}) {
    SCOPED_TRACE(taken.filename().string());
    fs::remove_all(diagnostics_dir());
    fs::create_directories(taken);
    write_bytes(taken / "keep", "x");
    // When the notes path is the taken one, a leftover kSessionA state is also written, so the
    // start has a run to note.
    if (taken != session_state_path()) write_bytes(session_state_path(), kSessionA);

    LogCapture log;
    auto started = start_diagnostics("en");
    ASSERT_TRUE(started.ok()) << started.error();
    const auto aside = test::damaged_copies(taken);
    ASSERT_EQ(aside.size(), 1u);
    // The folder is moved whole, with its contents.
    EXPECT_EQ(slurp(aside[0] / "keep"), "x");
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].message.find("Cannot read " + taken.string() + ": "),
              std::string::npos)
        << log.warnings()[0].message;
    // With the notes file set aside, the leftover run still becomes a note of a new file.
    EXPECT_EQ(started->recovered, taken == resume_notes_path());
    // The note goes into a new notes file, because the old path was set aside; it names run 1 from
    // kSessionA.
    if (started->recovered) {
      auto note = read_last_resume_note();
      ASSERT_TRUE(note.has_value());
      EXPECT_EQ(note->previous_run_id, "00000000-0000-4000-8000-000000000001");
    }
  }
}

// A damaged file that cannot be moved (the folder refuses changes) still stops the start,
// with the reason, and stays as it was.
TEST(Diagnostics, DamagedSessionStateThatCannotBeMovedStopsTheStart) {
  fs::create_directories(diagnostics_dir());
  write_bytes(session_state_path(), "{");
  Result<DiagnosticsStart> r = err("not started");
  {
    // The start runs inside the guard's block and the checks run after it closes. When the guard
    // cannot take effect, the test is skipped with the reason why_not gives.
    test::Unremovable guard(diagnostics_dir());
    if (!guard.active()) GTEST_SKIP() << guard.why_not();
    r = start_diagnostics("en");
  }
  ASSERT_FALSE(r.ok());
  // The error is the parse error of the damaged file. The file keeps its single "{" and no copy is
  // made.
  EXPECT_TRUE(r.error().starts_with("Invalid JSON in " + session_state_path().string() + ": "))
      << r.error();
  EXPECT_EQ(slurp(session_state_path()), "{");
  EXPECT_TRUE(test::damaged_copies(session_state_path()).empty());
}

// Four failures, each checked only by its prefix, which names the file; the system's reason
// follows the colon.
TEST(Diagnostics, ErrorTextsNameTheFileAndKeepWhatWasThere) {
  // The diagnostics folder cannot be created: a file holds its name.
  fs::create_directories(diagnostics_dir().parent_path());
  // A regular file at the folder's path keeps the folder from being created.
  write_bytes(diagnostics_dir(), "x");
  auto r = start_diagnostics("en");
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("Cannot create diagnostics directory " +
                                    diagnostics_dir().string() + ": "))
      << r.error();
  // Removing the blocking file lets the next part create the real folder.
  fs::remove(diagnostics_dir());

  // A locale that is not UTF-8 cannot be written as JSON; nothing is written.
  fs::create_directories(diagnostics_dir());
  // The byte 0xFF alone is not valid UTF-8, so serializing the state fails before any file is
  // written.
  r = start_diagnostics("e\xFF");
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("Cannot serialize JSON for " + session_state_path().string() +
                                    ": "))
      << r.error();
  EXPECT_FALSE(fs::exists(session_state_path()));

  // The startup file's place is taken by a folder.
  fs::create_directory(latest_startup_path());
  write_bytes(latest_startup_path() / "keep", "x");
  // Default sources are used. The probes report no vault and an empty inbox, and the write fails
  // because a folder holds the report's path.
  auto w = write_startup_diagnostics("id", "en", 23, false, probes(false, false, 0));
  ASSERT_FALSE(w.ok());
  EXPECT_TRUE(w.error().starts_with("Cannot write " + latest_startup_path().string() + ": "))
      << w.error();

  // The session state cannot be removed at the end.
  fs::create_directory(session_state_path());
  // A nonempty folder at the state's path cannot be removed, so finishing fails.
  write_bytes(session_state_path() / "keep", "x");
  auto f = finish_diagnostics();
  ASSERT_FALSE(f.ok());
  EXPECT_TRUE(f.error().starts_with("Cannot remove diagnostics session state " +
                                    session_state_path().string() + ": "))
      << f.error();
}

TEST(Diagnostics, RecoveryWarningIsLoggedOnce) {
  std::vector<log::Record> records;
  // The sink is swapped by hand and put back before the assertions, so a failing assertion never
  // leaves a sink that refers to the local vector.
  auto previous = log::set_sink([&](const log::Record& r) { records.push_back(r); });
  log_recovered_from_ungraceful_exit();
  log::set_sink(previous);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "keepwell");
  EXPECT_EQ(records[0].message, "Keepwell recovered from a previous ungraceful exit");
}

// Real processes: a run killed with SIGKILL in the middle of its session.
QByteArray run_probe_until(QProcess& p, const QStringList& args, const QByteArray& text) {
  // Standard output and error are merged so the probe's messages are searched together;
  // KW_STARTUP_PROBE is the probe program's path given by the build.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(KW_STARTUP_PROBE, args);
  QByteArray out;
  // If the probe does not start, the empty output makes the caller's first assertion fail.
  if (!p.waitForStarted(test::kWaitMs)) return out;
  test::read_output_until(p, out, text);
  return out;
}

TEST(Diagnostics, KilledRunIsRecordedAsExactlyOneNoteAtTheNextStart) {
  QProcess child;
  // The probe starts its diagnostics with locale es and prints "started " and the run id on one
  // line; reading stops at that line feed.
  const QByteArray out = run_probe_until(child, {"diagnostics", "es"}, "\n");
  ASSERT_TRUE(out.startsWith("started ")) << out.toStdString();
  // mid(8) skips the eight characters of "started ".
  const std::string run_id = out.mid(8).trimmed().toStdString();
  // The pid is taken before the kill, while the process still exists.
  const auto child_pid = static_cast<std::uint32_t>(child.processId());
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(10000));

  auto next = start_diagnostics("en");
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_TRUE(next->recovered);
  const std::string notes = slurp(resume_notes_path());
  // No line feed means the file holds exactly one note.
  EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 0) << notes;
  auto note = read_last_resume_note();
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(note->previous_run_id, run_id);
  EXPECT_EQ(note->previous_pid, child_pid);
  EXPECT_EQ(note->previous_locale, "es");
  EXPECT_EQ(note->previous_version, "0.3.1");

  // This run ends cleanly: the start after it records nothing more.
  ASSERT_TRUE(finish_diagnostics().ok());
  auto after = start_diagnostics("en");
  ASSERT_TRUE(after.ok());
  EXPECT_FALSE(after->recovered);
  // The notes file is byte for byte what it was after the killed run was recorded.
  EXPECT_EQ(slurp(resume_notes_path()), notes);
}

// A run killed at any moment of its start, even while writing, leaves files the next start
// can use: never a torn session state, never a torn note.
TEST(Diagnostics, KilledWhileWritingLeavesWholeFiles) {
  // The fixed seed makes the sleep times repeat from one test run to the next.
  std::mt19937 rng(7);
  std::set<std::string> noted_runs;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    QProcess child;
    // The probe repeats its diagnostics steps in a loop and prints "looping" once it is under way.
    const QByteArray out = run_probe_until(child, {"diagnostics-loop"}, "looping");
    ASSERT_TRUE(out.contains("looping")) << out.toStdString();
    // A random moment of the loop: the kill lands wherever it lands, nothing is awaited.
    std::this_thread::sleep_for(microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    // A crash exit confirms that the kill, not a normal end, stopped the probe.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

    // Whatever state file the kill left must parse completely.
    if (fs::exists(session_state_path())) {
      auto state = parse_session_state(slurp(session_state_path()));
      EXPECT_TRUE(state.ok()) << state.error();
    }
    if (fs::exists(resume_notes_path())) {
      std::istringstream lines(slurp(resume_notes_path()));
      std::string line;
      // Every note line must parse, and no run id may appear twice in the file.
      while (std::getline(lines, line)) {
        auto note = parse_resume_note(line);
        ASSERT_TRUE(note.ok()) << note.error() << " in: " << line;
        EXPECT_TRUE(noted_runs.insert(note->previous_run_id).second)
            << "run noted twice: " << note->previous_run_id;
      }
      // The notes file persists across rounds and is read again from the start each round, so the
      // ids are cleared to keep earlier reads from counting as repeats.
      noted_runs.clear();
    }
  }
  // After all the kills, a normal start still succeeds with whatever files are left.
  auto next = start_diagnostics("en");
  EXPECT_TRUE(next.ok()) << next.error();
}

// A start that ended after writing its note but before removing the state it came from: the
// next start removes the state without noting the run again.
TEST(Diagnostics, RunAlreadyNotedIsNotNotedAgain) {
  ASSERT_TRUE(start_diagnostics("fr", fixed({at(9, 30, 0, 123ms)})).ok());
  // The second start notes run 1 and replaces the state with its own.
  ASSERT_TRUE(start_diagnostics("en", fixed({at(10, 0, 0), at(10, 0, 1)})).ok());
  const std::string notes = slurp(resume_notes_path());
  write_bytes(session_state_path(), kSessionA);  // as if the removal never happened
  // The restored state names run 1, which is already the last note's previous run. The start
  // reports recovered but appends nothing, and it still replaces the state.
  auto again = start_diagnostics("en", fixed({at(11, 0, 0), at(11, 0, 1)}));
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_TRUE(again->recovered);
  EXPECT_EQ(slurp(resume_notes_path()), notes);
  EXPECT_NE(slurp(session_state_path()), kSessionA);
}

}  // namespace
}  // namespace kw::startup
