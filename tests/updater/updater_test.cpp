// The updater against an HTTPS server on 127.0.0.1 that its own test CA signs. The running
// executable is a file in the test's folder; starting the new copy and ending the process are
// test doubles.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "common/log.h"
#include "updater/updater.h"
#include "updater_support.h"

namespace kw::updater {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kw::test::PublisherKey;
using kw::test::TlsServer;

// The executable's contents before an update; comparing against it shows whether the running build
// stayed in place or moved to Keepwell_old.
const std::string kOldBuild = "the build that runs now\n";
// Contents of a leftover Keepwell_old; a successful update replaces it, and a failed one must
// leave the app folder as it was.
const std::string kStaleBuild = "the build before that\n";
// The swap must carry these permission bits over to the new build.
constexpr auto kExeMode = fs::perms(0750);
const std::string kManifestRoute = "/downloads/keepwell_version.json";
const std::string kBuildRoute = "/builds/keepwell";

// A loopback port that nothing listens on.
int closed_port() {
  // Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads it back.
  // Closing the socket leaves no listener on that port when it is returned.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// An unreadable file becomes a marker string holding the error instead of failing, so it shows up
// inside a map comparison.
std::string contents(const fs::path& p) {
  auto r = read_file(p);
  return r ? *r : "<unreadable: " + r.error() + ">";
}

// Each test gets a running TLS server and an app folder whose Keepwell holds kOldBuild. It also
// gets settings that trust the server's CA and the fixture's key, and hooks that record starting
// and exiting instead of doing them.
struct UpdaterTest : ::testing::Test {
  void SetUp() override {
    server = std::make_unique<TlsServer>(kw::test::temp_root() / "server");
    ASSERT_GT(server->port(), 0);
    app = kw::test::temp_root() / "app";
    fs::create_directories(app);
    exe = app / "Keepwell";
    ASSERT_TRUE(write_file_atomic(exe, kOldBuild, kExeMode).ok());

    settings.base_url = server->url();
    settings.public_key = publisher.public_hex();
    settings.ca_bundle = server->ca_file().string();
    settings.manifest_time_limit = 10s;
    settings.download_time_limit = 10s;

    // The lambda reads exe when called, so an arrange step that points exe elsewhere changes what
    // the updater sees as the running file.
    hooks.current_exe = [this]() -> Result<fs::path> { return exe; };
    // spawn and exit only append to events, so a test can check that both happened, in which
    // order, or that neither happened.
    hooks.spawn = [this](const fs::path& p) -> Status {
      events.push_back("spawn " + p.string());
      return {};
    };
    hooks.exit = [this](int code) { events.push_back("exit " + std::to_string(code)); };
    // Each task runs on a std::async thread, and the returned future goes back to the updater. The
    // count and the recorded thread ids let tests prove the work left the calling thread.
    hooks.executor = [this](Task task) {
      ++tasks;
      return std::async(std::launch::async, [this, task = std::move(task)] {
        {
          std::lock_guard lock(mutex);
          task_threads.insert(std::this_thread::get_id());
        }
        task();
      });
    };
    // Only messages with the updater's log target are kept; TearDown restores the previous sink.
    previous_sink = log::set_sink([this](const log::Record& r) {
      std::lock_guard lock(mutex);
      if (r.target == kLogTarget) lines.push_back(r.message);
    });
  }
  void TearDown() override { log::set_sink(previous_sink); }

  // routes accumulates every route so far because set_routes rewrites the whole file; a later call
  // for the same path replaces its answer.
  void route(const std::string& path, json answer) {
    routes[path] = std::move(answer);
    server->set_routes(routes);
  }
  // The manifest is served as a compact JSON body naming a version and the build URL.
  void serve_manifest(const std::string& version, const std::string& url) {
    route(kManifestRoute, {{"type", "application/json"},
                           {"body", to_compact(json{{"version", version}, {"url", url}})}});
  }
  // Every build is served from the one file named build, so serving another build replaces the
  // bytes behind all routes that point to it.
  void serve_build(const std::string& bytes, const std::string& path = kBuildRoute) {
    server->put_file("build", bytes);
    route(path, {{"file", "build"}});
  }
  // A manifest naming 0.4.0 and a signed build of it.
  std::string offer_newer_build(std::size_t size = 150'000) {
    // Returns the exact bytes served, so a test can compare the installed file against them or
    // tamper with a copy.
    std::string build = publisher.signed_build(size);
    serve_build(build);
    serve_manifest("0.4.0", server->url(kBuildRoute));
    return build;
  }

  // Name-to-contents snapshot of the app folder, so leftovers such as Keepwell_new or temporaries
  // show up as extra entries.
  std::map<std::string, std::string> app_files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(app)) {
      out[e.path().filename().string()] = contents(e.path());
    }
    return out;
  }
  bool requested(const std::string& path) const {
    auto paths = server->requested_paths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  }

  std::unique_ptr<TlsServer> server;
  PublisherKey publisher;
  fs::path app;
  fs::path exe;
  UpdaterSettings settings;
  UpdaterHooks hooks;
  json routes = json::object();

  // Guards lines and task_threads, which are written from executor threads.
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<std::string> lines;
  int tasks = 0;
  std::set<std::thread::id> task_threads;
  log::Sink previous_sink;
};

TEST_F(UpdaterTest, InstallsANewerSignedBuildAndStartsIt) {
  // A stale Keepwell_old is present so the test can see it replaced.
  ASSERT_TRUE(write_file_atomic(app / "Keepwell_old", kStaleBuild).ok());
  // Exactly the size floor passes.
  const std::string build = offer_newer_build(kMinDownloadBytes);

  auto r = check_for_update(settings, hooks);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, UpdateOutcome::installed);

  // The new build runs from the old name with the old file's permission bits; the previous
  // build is kept as Keepwell_old, replacing the stale one; no download or temporary is left.
  EXPECT_EQ(app_files(), (std::map<std::string, std::string>{{"Keepwell", build},
                                                              {"Keepwell_old", kOldBuild}}));
  EXPECT_EQ(fs::status(exe).permissions(), kExeMode);
  // The new build is started before the process exits, and the exit code is 0.
  EXPECT_EQ(events, (std::vector<std::string>{"spawn " + exe.string(), "exit 0"}));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Update available: v0.3.1 → v0.4.0. Downloading…",
                       "Update downloaded. Launching v0.4.0…"}));

  // Both exchanges ran on the executor, off the calling thread, with the client's defaults.
  EXPECT_EQ(tasks, 2);
  // No task ran on the test's own thread.
  EXPECT_FALSE(task_threads.contains(std::this_thread::get_id()));
  auto reqs = server->requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].path, kManifestRoute);
  EXPECT_EQ(reqs[1].path, kBuildRoute);
  for (const auto& q : reqs) {
    EXPECT_EQ(q.accept, "*/*");
    EXPECT_EQ(q.user_agent, "-");
  }
}

TEST_F(UpdaterTest, FollowsTenRedirectsForManifestAndBuild) {
  const std::string build = publisher.signed_build(120'000);
  serve_build(build);
  // Both the base URL and the build URL enter the server's redirect chain. The 22 requests are 11
  // per fetch: ten redirects plus the final answer.
  settings.base_url = server->url("/chain/9");
  serve_manifest("1.0.0", server->url("/chain/9" + kBuildRoute));

  auto r = check_for_update(settings, hooks);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, UpdateOutcome::installed);
  EXPECT_EQ(contents(exe), build);
  EXPECT_EQ(server->requests().size(), 22u);
}

TEST_F(UpdaterTest, EqualOrOlderVersionChangesNothing) {
  // A valid newer build is on offer, so a wrong comparison would install it.
  serve_build(publisher.signed_build(150'000));
  ASSERT_TRUE(write_file_atomic(app / "Keepwell_old", kStaleBuild).ok());
  const auto before = app_files();
  // Besides equal and lower versions, the list holds forms that must not count as newer: a v
  // prefix, a fourth part, a pre-release tag and a bare zero.
  for (const std::string version : {"0.3.1", "0.3.0", "v1.0.0", "0.3.1.9", "0.3.1-beta", "0"}) {
    serve_manifest(version, server->url(kBuildRoute));
    auto r = check_for_update(settings, hooks);
    ASSERT_TRUE(r.ok()) << version << ": " << r.error();
    EXPECT_EQ(*r, UpdateOutcome::up_to_date) << version;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Keepwell v0.3.1 is current (remote: v" + version + ")");
  }
  // One log line per version checked.
  EXPECT_EQ(lines.size(), 6u);
  // None of these checks fetched the build.
  EXPECT_FALSE(requested(kBuildRoute));
  EXPECT_EQ(app_files(), before);
  EXPECT_TRUE(events.empty());
}

// ---- Failures: each returns its text, renames nothing, starts nothing. ----

struct FailureCase {
  std::string name;
  // Runs after Keepwell_old holds kStaleBuild and before the before snapshot, so files it writes
  // become part of the expected state.
  std::function<void(UpdaterTest&)> arrange;
  std::string want;           // the whole text, or its beginning when `cause` is set
  std::string cause;          // a part of the cause that follows `want`
  bool reaches_write = false; // steps 12 and 13 may leave the rejected Keepwell_new
};

// Lets gtest print a parameter by its name.
std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

struct UpdaterFailure : UpdaterTest, ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdaterFailure, ReturnsItsTextAndLeavesTheProgramAlone) {
  const FailureCase& c = GetParam();
  ASSERT_TRUE(write_file_atomic(app / "Keepwell_old", kStaleBuild).ok());
  c.arrange(*this);
  const auto before = app_files();

  const auto start = std::chrono::steady_clock::now();
  auto r = check_for_update(settings, hooks);
  const auto took = std::chrono::steady_clock::now() - start;

  // The expected text is printed if the check unexpectedly succeeds.
  ASSERT_FALSE(r.ok()) << "expected: " << c.want;
  if (c.cause.empty()) {
    EXPECT_EQ(r.error(), c.want);
  } else {
    // A prefix test for want, then a search for cause anywhere in the error.
    EXPECT_EQ(r.error().rfind(c.want, 0), 0u) << r.error();
    EXPECT_NE(r.error().find(c.cause), std::string::npos) << r.error();
  }
  // Time limits hold: no case waits for the server's 30-second stalls.
  EXPECT_LT(took, 8s);

  auto after = app_files();
  // When the failure comes after the download was written, Keepwell_new must exist with owner read
  // and write only. It is checked and then dropped from the comparison.
  if (c.reaches_write) {
    ASSERT_TRUE(after.contains("Keepwell_new")) << r.error();
    // A rejected download is never made runnable.
    EXPECT_EQ(fs::status(app / "Keepwell_new").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    after.erase("Keepwell_new");
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(fs::status(exe).permissions(), kExeMode);
  EXPECT_TRUE(events.empty());
}

std::vector<FailureCase> failure_cases() {
  using T = UpdaterTest;
  // The verify step puts "verify signature: " before the verifier's own text.
  const std::string mismatch =
      "verify signature: the publisher signature does not match the trusted key";
  return {
      {"ClosedPort",
       [](T& t) { t.settings.base_url = "https://127.0.0.1:" + std::to_string(closed_port()); },
       "fetch version: ", "127.0.0.1"},
      {"UntrustedCertificate", [](T& t) { t.settings.ca_bundle.clear(); }, "fetch version: ",
       "certificate"},
      {"PlainHttpManifest",
       [](T& t) { t.settings.base_url = "http://127.0.0.1:" + std::to_string(t.server->port()); },
       "fetch version: ", "\"http\" not supported"},
      {"ManifestStalls",
       [](T& t) {
         // A one-second limit against a 30-second stall.
         t.settings.manifest_time_limit = 1s;
         t.route(kManifestRoute, {{"stall", 30}, {"body", "{}"}});
       },
       "fetch version: ", "timed out"},
      {"ManifestIsAnErrorPage",
       [](T& t) {
         // The error is expected from parsing the HTML body, not from the status code.
         t.route(kManifestRoute, {{"status", 404},
                                  {"type", "text/html"},
                                  {"body", "<html><body>Not Found</body></html>"}});
       },
       "parse version: ", " "},
      {"ManifestWithoutUrl",
       [](T& t) { t.route(kManifestRoute, {{"body", R"({"version": "9.0.0"})"}}); },
       "parse version: ", "missing field `url`"},
      {"ManifestTooLarge",
       [](T& t) {
         // The padded body is over 2000 bytes, twice the 1000-byte bound.
         t.settings.max_manifest_bytes = 1000;
         t.route(kManifestRoute,
                 {{"body", R"({"version": "9.0.0", "url": "https://127.0.0.1/x", "pad": ")" +
                               std::string(2000, 'x') + "\"}"}});
       },
       "parse version: response body larger than 1000 bytes", ""},
      {"RunningExecutableNotFound",
       [](T& t) {
         t.offer_newer_build();
         // A newer build is on offer, so the error can only come from the failing hook and not
         // from an up-to-date answer.
         t.hooks.current_exe = []() -> Result<fs::path> { return err("no such process image"); };
       },
       "current_exe: no such process image", ""},
      {"RunningFromTheOldCopysName",
       [](T& t) {
         t.offer_newer_build();
         // Keepwell_old, just written with kStaleBuild, now holds the running build under the name
         // the swap would move the current file to.
         t.exe = t.app / "Keepwell_old";
         ASSERT_TRUE(write_file_atomic(t.exe, kOldBuild, kExeMode).ok());
       },
       "current_exe: the running executable is named Keepwell_old, a name the update itself "
       "uses",
       ""},
      {"BuildUrlUnparsable", [](T& t) { t.serve_manifest("0.4.0", "https://[::1"); },
       "download: ", " "},
      {"BuildUrlPlainHttp",
       [](T& t) {
         t.offer_newer_build();
         t.serve_manifest("0.4.0", "http://127.0.0.1:" + std::to_string(t.server->port()) +
                                       kBuildRoute);
       },
       "download: ", "\"http\" not supported"},
      {"RedirectToPlainHttp",
       [](T& t) {
         t.offer_newer_build();
         t.route("/to-http", {{"redirect", "http://127.0.0.1:" +
                                               std::to_string(t.server->port()) + kBuildRoute}});
         t.serve_manifest("0.4.0", t.server->url("/to-http"));
       },
       "download: ", "\"http\" not supported"},
      {"ElevenRedirects",
       [](T& t) {
         t.offer_newer_build();
         // chain/10 adds one redirect beyond the ten that the redirect test shows passing.
         t.serve_manifest("0.4.0", t.server->url("/chain/10" + kBuildRoute));
       },
       "download: ", "redirects"},
      {"BuildStallsBeforeItsHead",
       [](T& t) {
         t.offer_newer_build();
         t.settings.download_time_limit = 1s;
         // The server holds back the response head for 30 seconds against a one-second limit.
         t.route(kBuildRoute, {{"file", "build"}, {"stall", 30}});
       },
       "download: ", "timed out"},
      {"BuildStallsInItsBody",
       [](T& t) {
         t.offer_newer_build();
         t.settings.download_time_limit = 1s;
         // The head and the first 1000 body bytes arrive, then the body stalls, so the error comes
         // from reading bytes rather than from the request.
         t.route(kBuildRoute, {{"file", "build"}, {"stall_after", 1000}, {"stall_body", 30}});
       },
       "read bytes: ", "timed out"},
      {"BuildLargerThanTheBound",
       [](T& t) {
         t.offer_newer_build(200'000);
         // A 200,000-byte build against a 150,000-byte bound.
         t.settings.max_download_bytes = 150'000;
       },
       "read bytes: response body larger than 150000 bytes", ""},
      {"BuildOneByteUnderTheFloor", [](T& t) { t.offer_newer_build(kMinDownloadBytes - 1); },
       std::string(kTooSmallText), ""},
      {"BuildIsAnErrorPage",
       [](T& t) {
         t.offer_newer_build();
         // The missing build's error page is expected to fail the size floor before any signature
         // check.
         t.serve_manifest("0.4.0", t.server->url("/no-such-build"));
       },
       std::string(kTooSmallText), ""},
      {"BuildSignedByAnotherKey",
       [](T& t) {
         PublisherKey stranger;
         t.offer_newer_build();
         // The stranger's build replaces the served file; it is well formed but signed by the
         // wrong key, so it is written before verification rejects it.
         t.serve_build(stranger.signed_build(150'000));
       },
       mismatch, "", true},
      {"BuildTampered",
       [](T& t) {
         std::string build = t.offer_newer_build();
         // Byte 50,000 lies inside the payload; one flipped bit must fail verification.
         build[50'000] ^= 0x01;
         t.serve_build(build);
       },
       mismatch, "", true},
      {"BuildUnsigned",
       [](T& t) {
         t.offer_newer_build();
         // Same size, but no trailer at all.
         t.serve_build(kw::test::build_bytes(150'000));
       },
       "verify signature: the file carries no publisher signature", "", true},
      {"TrustedKeyBroken",
       [](T& t) {
         t.offer_newer_build();
         // A bad trusted key is only detected at the verify step, after the download is written.
         t.settings.public_key = "not a key";
       },
       "verify signature: trusted key: ", "64 hex digits", true},
  };
}

// Each case's name becomes the test name, so names must stay alphanumeric.
INSTANTIATE_TEST_SUITE_P(Steps, UpdaterFailure, ::testing::ValuesIn(failure_cases()),
                         [](const auto& info) { return info.param.name; });

// ---- The swap and the hand-over ----

TEST_F(UpdaterTest, FailedSecondRenameIsUndone) {
  ASSERT_TRUE(write_file_atomic(app / "Keepwell_old", kStaleBuild).ok());
  const std::string build = offer_newer_build();
  int calls = 0;
  // The first call moves Keepwell to Keepwell_old, and the second (new to current) fails. The
  // third is the undo that moves Keepwell_old back; all three go through this hook.
  hooks.rename = [&calls](const fs::path& from, const fs::path& to) -> Status {
    if (++calls == 2) return err("Device or resource busy (os error 16)");
    fs::rename(from, to);
    return {};
  };

  auto r = check_for_update(settings, hooks);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "rename new→current: Device or resource busy (os error 16)");
  EXPECT_EQ(calls, 3);
  // The running build is back in place; the stale old copy was removed before the swap; the
  // verified download waits as Keepwell_new.
  EXPECT_EQ(app_files(), (std::map<std::string, std::string>{{"Keepwell", kOldBuild},
                                                              {"Keepwell_new", build}}));
  EXPECT_EQ(fs::status(exe).permissions(), kExeMode);
  EXPECT_TRUE(events.empty());
}

TEST_F(UpdaterTest, FailedFirstRenameLeavesTheRunningBuild) {
  const std::string build = offer_newer_build();
  // Every rename fails, so the first step, moving the running build aside, is refused and the
  // verified Keepwell_new stays.
  hooks.rename = [](const fs::path&, const fs::path&) -> Status {
    return err("Permission denied (os error 13)");
  };
  auto r = check_for_update(settings, hooks);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "rename current→old: Permission denied (os error 13)");
  EXPECT_EQ(app_files(), (std::map<std::string, std::string>{{"Keepwell", kOldBuild},
                                                              {"Keepwell_new", build}}));
  EXPECT_TRUE(events.empty());
}

TEST_F(UpdaterTest, FailedStartKeepsTheSwapAndDoesNotExit) {
  const std::string build = offer_newer_build();
  // The swap succeeds but starting fails, so exit is not reached; this spawn hook records nothing,
  // which leaves events empty.
  hooks.spawn = [](const fs::path&) -> Status {
    return err("No such file or directory (os error 2)");
  };
  auto r = check_for_update(settings, hooks);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "spawn: No such file or directory (os error 2)");
  EXPECT_EQ(app_files(), (std::map<std::string, std::string>{{"Keepwell", build},
                                                              {"Keepwell_old", kOldBuild}}));
  EXPECT_EQ(fs::status(exe).permissions(), kExeMode);
  EXPECT_TRUE(events.empty());
}

TEST(UpdaterDefaults, UseTheProjectsHttpsHostAndTheRealExecutor) {
  UpdaterSettings s;
  EXPECT_EQ(s.base_url.rfind("https://", 0), 0u);
  EXPECT_EQ(s.current_version, "0.3.1");
  EXPECT_EQ(s.download_time_limit, 30s);
  // The manifest limit is only bounded above.
  EXPECT_LE(s.manifest_time_limit, 10s);
  EXPECT_TRUE(s.ca_bundle.empty());

  // The default executor runs the task on another thread.
  std::thread::id ran_on;
  // get() waits for the task, so ran_on is set before it is compared; a non-default id shows the
  // task ran at all.
  default_executor()([&] { ran_on = std::this_thread::get_id(); }).get();
  EXPECT_NE(ran_on, std::thread::id{});
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace kw::updater
