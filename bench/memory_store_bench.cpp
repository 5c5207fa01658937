// Listing and counting memories beside a floor that only lists the folder, reads each memory
// file and opens (decrypts) its envelope: what the store adds on top is the UTF-8 check, the
// strict parse into Memory records and the sort.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench_vault.h"
#include "common/files.h"
#include "common/random.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace {

namespace fs = std::filesystem;
using namespace kw::vault;

// One vault per memory count, made once and reused by every benchmark of that count.
void ensure_vault(int count) {
  static std::map<int, fs::path> roots;
  auto it = roots.find(count);
  if (it == roots.end()) {
    static kw::vault::VaultKey key_holder;
    it = roots.emplace(count, kw::bench::make_bench_vault("kwbench-mem", count, &key_holder)).first;
    std::atexit([] {
      std::error_code ec;
      for (auto& [n, root] : roots) fs::remove_all(root, ec);
    });
  }
  ::setenv("USERPROFILE", it->second.c_str(), 1);
}

void BM_ListMemories(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto list = list_memories();
    if (list.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("lost memories");
    benchmark::DoNotOptimize(list);
  }
}

void BM_CountMemoriesByKind(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto counts = count_memories_by_kind();
    benchmark::DoNotOptimize(counts);
  }
}

// Lists the folder, reads every memory file and opens its envelope; nothing more.
void BM_Floor_ReadAndOpen(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto key = session_key();
    std::size_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(data_folder() / kMemoriesFolder)) {
      auto env = read_envelope(std::string(kMemoriesFolder) + "/" + entry.path().filename().string());
      if (!env.ok()) continue;
      auto plain = decrypt_envelope(*key, *env);
      if (plain.ok()) bytes += plain->size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}

// A listing of 10,000 takes a good part of a second: give each figure several passes.
BENCHMARK(BM_ListMemories)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CountMemoriesByKind)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Floor_ReadAndOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
