// Listing and counting memories beside a floor that only lists the folder, reads each memory
// file and opens (decrypts) its envelope: what the store adds on top is the UTF-8 check, the
// strict parse into Memory records and the sort.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "common/files.h"
#include "common/random.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace {

namespace fs = std::filesystem;
using namespace kw::vault;

// A memory of about 1 KiB of JSON, the shape the add form and the inbox bring.
Memory sample_memory(int i) {
  Memory m;
  m.id = "mem_17145558" + std::to_string(10000 + i) + "_" + std::to_string(100000 + i);
  m.kind = kMemoryKinds[static_cast<std::size_t>(i) % kMemoryKinds.size()];
  m.title = "Finished the long project review number " + std::to_string(i);
  std::string words;
  while (words.size() < 640) words += "steady progress on a careful piece of work, ";
  m.content = kw::json{{"description", words},
                       {"categories", {{{"label", "Craft"}}, {{"label", "Teamwork"}}}},
                       {"score", i % 100},
                       {"notes", "kept for the yearly review"}};
  m.created_at = "2024-05-01T09:30:00.123+00:00";
  // Distinct, unordered update times so that the sort has work to do.
  int minute = (i * 7919) % 1440;
  char buf[64];
  std::snprintf(buf, sizeof buf, "2024-06-%02dT%02d:%02d:%02d.%06d+00:00", 1 + (i % 28),
                minute / 60, minute % 60, i % 60, (i * 31) % 1000000);
  m.updated_at = buf;
  m.tags = {"work", "review", "year " + std::to_string(2024 - i % 3)};
  m.source = "manual";
  return m;
}

// One vault per memory count, made once and reused by every benchmark of that count.
void ensure_vault(int count) {
  static std::map<int, fs::path> roots;
  static VaultKey key;
  static bool have_key = false;
  auto it = roots.find(count);
  if (it == roots.end()) {
    char templ[] = "/tmp/kwbench-memXXXXXX";
    if (::mkdtemp(templ) == nullptr) std::abort();
    it = roots.emplace(count, fs::path(templ)).first;
    ::setenv("USERPROFILE", templ, 1);
    if (!have_key) {
      std::uint8_t raw[VaultKey::kSize];
      if (!kw::random_bytes(raw).ok()) std::abort();
      key = VaultKey(raw);
      have_key = true;
    }
    if (!store_session_key(key).ok()) std::abort();
    if (!kw::create_dirs_private(data_folder()).ok()) std::abort();
    Bytes salt(16);
    if (!kw::random_bytes(salt).ok()) std::abort();
    VaultMeta meta{1, hex_encode(salt), "2024-05-01T09:30:00+00:00",
                   "0f0e0d0c-0b0a-4908-8706-050403020100"};
    if (!write_vault_meta(meta).ok()) std::abort();
    for (int i = 0; i < count; ++i) {
      Memory m = sample_memory(i);
      auto text = memory_to_json(m);
      if (!text.ok() || !sealed_write(memory_file_name(m.id), *text).ok()) std::abort();
    }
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
