// A memory file far larger than any memory (a sparse file of 4 GiB, which costs no disk) beside
// the memories of a vault, against the same vault without it. Each pair runs in turn in one
// process (bench/interleaved.h):
// - BM_UnlockListing/N: the first listing after unlocking (nothing kept from before);
// - BM_StoreAndList/N: storing one memory and the listing of the refresh that follows;
// - BM_PeakRssWithHuge/N beside BM_PeakRssPlain/N: the peak resident memory of the process
//   over that first listing (the peak is reset to what is resident before it), in MiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_vault.h"
#include "interleaved.h"
#include "vault/data_files.h"
#include "vault/memory_cache.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace {

namespace fs = std::filesystem;
using namespace kw::vault;

constexpr std::uintmax_t kHugeBytes = std::uintmax_t{4} << 30;

// The same vault twice under one key: `plain` as made, `with_huge` a copy with the big file.
struct TwoVaults {
  fs::path plain;
  fs::path with_huge;
};

const TwoVaults& two_vaults(int count) {
  static int made = -1;
  // Removed when the process ends.
  static struct Made : TwoVaults {
    ~Made() { clear(); }
    void clear() {
      std::error_code ec;
      if (!plain.empty()) fs::remove_all(plain, ec);
      if (!with_huge.empty()) fs::remove_all(with_huge, ec);
    }
  } v;
  if (made == count) return v;
  v.clear();
  VaultKey key;
  v.plain = kw::bench::make_bench_vault("kwbench-oversized-", count, &key);
  v.with_huge = v.plain.string() + "-huge";
  fs::copy(v.plain, v.with_huge, fs::copy_options::recursive);
  const fs::path huge = v.with_huge / ".keepwell" / kMemoriesFolder / "huge.enc";
  std::ofstream(huge).put('{');
  fs::resize_file(huge, kHugeBytes);
  made = count;
  return v;
}

// Points the data folder at `home` and drops what was kept, as unlocking does.
void unlock_at(const fs::path& home) {
  ::setenv("USERPROFILE", home.c_str(), 1);
  drop_memory_cache();
}

std::size_t listed() { return list_memory_snapshot().memories->size(); }

void BM_UnlockListing(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const TwoVaults& v = two_vaults(count);
  auto check = [&state, count](std::size_t n) {
    if (n != static_cast<std::size_t>(count)) state.SkipWithError("lost memories");
  };
  kw::bench::run_interleaved(
      state,
      {{"with_huge", [&] { check(listed()); }, [&] { unlock_at(v.with_huge); }},
       {"plain", [&] { check(listed()); }, [&] { unlock_at(v.plain); }}},
      {{0, 1}});
}

void BM_StoreAndList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const TwoVaults& v = two_vaults(count);
  int round = 0;
  auto store = [&state, count, &round] {
    // A new memory each time, as the add form stores one, then the refresh's listing.
    Memory m = kw::bench::sample_memory(count + round++);
    if (!save_memory(m).ok()) state.SkipWithError("store failed");
    if (listed() != static_cast<std::size_t>(count) + 1) state.SkipWithError("lost memories");
    fs::remove(data_folder() / memory_file_name(m.id));
  };
  // Unlocked and listed once before, as after the first refresh.
  kw::bench::run_interleaved(
      state,
      {{"with_huge", store, [&] { unlock_at(v.with_huge); (void)listed(); }},
       {"plain", store, [&] { unlock_at(v.plain); (void)listed(); }}},
      {{0, 1}});
}

// The process's peak resident memory (VmHWM) in KiB.
long long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
  }
  return -1;
}

// Sets the peak back to what is resident now.
void reset_peak_rss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void peak_rss_of_listing(benchmark::State& state, bool huge) {
  const int count = static_cast<int>(state.range(0));
  const TwoVaults& v = two_vaults(count);
  long long peak = 0;
  for (auto _ : state) {
    unlock_at(huge ? v.with_huge : v.plain);
    reset_peak_rss();
    const auto start = std::chrono::steady_clock::now();
    if (listed() != static_cast<std::size_t>(count)) state.SkipWithError("lost memories");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peak = std::max(peak, peak_rss_kib());
    drop_memory_cache();
  }
  state.counters["peak_rss_mib"] = static_cast<double>(peak) / 1024.0;
}

void BM_PeakRssWithHuge(benchmark::State& state) {
  peak_rss_of_listing(state, true);
  state.SetLabel("vs BM_PeakRssPlain/" + std::to_string(state.range(0)));
}
void BM_PeakRssPlain(benchmark::State& state) { peak_rss_of_listing(state, false); }

BENCHMARK(BM_UnlockListing)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StoreAndList)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PeakRssPlain)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PeakRssWithHuge)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
