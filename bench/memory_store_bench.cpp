// Listing memories over kept vaults of 10,000 and 100,000 memories, each figure a ratio whose
// sides run in turn in one process (bench/interleaved.h):
// - BM_Listing/N: the full listing (every file opened, as on the first listing after
//   unlocking) beside the fair floor (bench/fair_floor.h), and the listing when nothing
//   changed beside the full one;
// - BM_ListingCold/10000: the same full listing and floor with the vault's files dropped from
//   the page cache (posix_fadvise) before each side.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_vault.h"
#include "fair_floor.h"
#include "interleaved.h"
#include "vault/data_files.h"
#include "vault/identity.h"
#include "vault/memory_cache.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace {

namespace fs = std::filesystem;
using namespace kw::vault;

std::size_t listed_now() { return list_memory_snapshot().memories->size(); }

// Drops the memory files from the page cache, so that the next read goes to the disk.
void drop_page_cache() {
  for (const auto& e : fs::directory_iterator(data_folder() / kMemoriesFolder)) {
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

void listing_ratios(benchmark::State& state, bool cold) {
  const int count = static_cast<int>(state.range(0));
  kw::bench::unlock_kept_bench_vault(count);
  const std::string folder = (data_folder() / kMemoriesFolder).string();
  const VaultKey key = session_key().value();
  kw::bench::FairFloor floor;
  auto check = [&state, count](std::size_t n) {
    if (n != static_cast<std::size_t>(count)) state.SkipWithError("lost memories");
  };
  auto before = [cold] {
    drop_memory_cache();
    if (cold) drop_page_cache();
  };
  std::vector<kw::bench::Side> sides = {
      {"listing", [&] { check(listed_now()); }, before},
      {"floor", [&] { check(floor.list(folder, key.data()).size()); },
       [cold] { if (cold) drop_page_cache(); }},
  };
  if (!cold) {
    // Listed once before, with nothing changed since.
    sides.push_back({"unchanged", [&] { check(listed_now()); }, [] { (void)listed_now(); }});
    kw::bench::run_interleaved(state, sides, {{0, 1}, {2, 0}});
  } else {
    kw::bench::run_interleaved(state, sides, {{0, 1}});
  }
}

void BM_Listing(benchmark::State& state) { listing_ratios(state, false); }
void BM_ListingCold(benchmark::State& state) { listing_ratios(state, true); }

BENCHMARK(BM_Listing)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Listing)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ListingCold)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
