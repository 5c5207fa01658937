// Start-up and memory as a person meets them, each run a whole new process (library loading,
// static set-up and the Qt platform included), on the offscreen platform with software
// rendering:
// - BM_StartupToFirstFrame: from starting the program to its first drawn frame, beside
//   BM_Floor_StartupToFirstFrame, a bare process loading the same Qt modules and showing a
//   window of the same size;
// - BM_PeakMemory/N: the peak resident memory of the program (in MiB, reported as the figure's
//   "time" and as the counter peak_rss_mib) after unlocking a vault of N memories and opening
//   the memories page; the figures at 10,000 and 100,000 are compared with the one at 0.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_vault.h"
#include "common/files.h"
#include "vault/identity.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassphrase = kw::bench::kBenchPassphrase;

long long monotonic_ns() {
  struct timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// A home folder for the program: an updater setting pointing at a closed local port, a runtime
// folder, and (when `memories` is not negative) a vault under kPassphrase holding that many
// memories, kept between runs (bench_vault.h). The one without a vault is made once per run.
fs::path home_with(int memories) {
  if (memories >= 0) return kw::bench::kept_bench_home(memories);
  static fs::path bare;
  if (!bare.empty()) return bare;
  char templ[] = "/tmp/kwbench-procXXXXXX";
  if (::mkdtemp(templ) == nullptr) std::abort();
  const fs::path root(templ);
  fs::create_directories(root / "runtime");
  ::chmod((root / "runtime").c_str(), 0700);
  ::setenv("USERPROFILE", templ, 1);
  if (!kw::create_dirs_private(root / ".keepwell").ok()) std::abort();
  if (!kw::write_file_atomic(root / ".keepwell" / "updater.json",
                             R"({"base_url": "https://127.0.0.1:9"})")
           .ok()) {
    std::abort();
  }
  bare = root;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(bare, ec);
  });
  return root;
}

struct Run {
  bool ok = false;
  std::string out;
};

// Starts `program` with `args` in the source folder (the program reads "data" there), its
// folders under `home`, and returns what it printed once it has ended.
Run run_process(const char* program, const std::vector<std::string>& args, const fs::path& home) {
  std::vector<std::string> env_text = {
      "HOME=" + home.string(),
      "USERPROFILE=" + home.string(),
      "LOCALAPPDATA=" + (home / "local").string(),
      "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
      "QT_QPA_PLATFORM=offscreen",
      "QT_QUICK_BACKEND=software",
      "NO_COLOR=1",
      "PATH=/usr/bin:/bin",
  };
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, KW_SOURCE_DIR);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  Run run;
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return run;
  }
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The number after `word` in a process's output; -1 when it is missing.
long long value_after(const std::string& out, const std::string& word) {
  const std::size_t at = out.find(word + " ");
  if (at == std::string::npos) return -1;
  return std::atoll(out.c_str() + at + word.size() + 1);
}

void time_to_first_frame(benchmark::State& state, const char* program, const std::vector<std::string>& args) {
  const fs::path home = home_with(-1);
  for (auto _ : state) {
    const long long start = monotonic_ns();
    Run run = run_process(program, args, home);
    const long long frame = value_after(run.out, "frame");
    if (!run.ok || frame < start) {
      state.SkipWithError(("no first frame: " + run.out).c_str());
      break;
    }
    state.SetIterationTime(static_cast<double>(frame - start) / 1e9);
  }
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  time_to_first_frame(state, KW_KEEPWELL_PROBE, {"first-frame"});
}

void BM_Floor_StartupToFirstFrame(benchmark::State& state) {
  time_to_first_frame(state, KW_BARE_WINDOW_PROBE, {});
}

void BM_PeakMemory(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path home = home_with(count);
  double mib = 0;
  for (auto _ : state) {
    Run run = run_process(KW_KEEPWELL_PROBE, {"open-memories", kPassphrase}, home);
    const long long kib = value_after(run.out, "peak_rss_kib");
    if (!run.ok || kib <= 0) {
      state.SkipWithError(("no figure: " + run.out).c_str());
      break;
    }
    mib = static_cast<double>(kib) / 1024.0;
    // The figure in MiB stands in the time column, so that the ratio line compares it.
    state.SetIterationTime(mib);
  }
  state.counters["peak_rss_mib"] = mib;
  if (count > 0) state.SetLabel("vs BM_PeakMemory/0");
}

BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Floor_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
