// Listing and counting memories: a full listing beside a floor that does the same pass with
// general libraries only (nlohmann-json, OpenSSL, the standard library); a listing when nothing
// changed beside a full one.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_vault.h"
#include "common/files.h"
#include "common/random.h"
#include "vault/crypto.h"
#include "vault/data_files.h"
#include "vault/memory_cache.h"
#include "vault/memory_store.h"
#include "vault/session_key.h"

namespace {

namespace fs = std::filesystem;
using namespace kw::vault;

// One vault per memory count, made once and reused by every benchmark of that count; each has
// its own key, held as the session key while its figures are taken.
void ensure_vault(int count) {
  static std::map<int, fs::path> roots;
  static std::map<int, VaultKey> keys;
  auto it = roots.find(count);
  if (it == roots.end()) {
    it = roots.emplace(count, kw::bench::make_bench_vault("kwbench-mem", count, &keys[count])).first;
    if (roots.size() == 1) {
      std::atexit([] {
        std::error_code ec;
        for (auto& [n, root] : roots) fs::remove_all(root, ec);
      });
    }
  }
  ::setenv("USERPROFILE", it->second.c_str(), 1);
  if (!store_session_key(keys.at(count)).ok()) std::abort();
}

// A full listing: every file opened, as on the first listing after unlocking.
void BM_ListMemories(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    drop_memory_cache();
    state.ResumeTiming();
    auto list = list_memories();
    if (list.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("lost memories");
    benchmark::DoNotOptimize(list);
  }
}

// A listing when nothing changed since the last one: every file compared, none opened.
void BM_ListMemoriesUnchanged(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  (void)list_memories();
  for (auto _ : state) {
    auto list = list_memories();
    if (list.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("lost memories");
    benchmark::DoNotOptimize(list);
  }
  state.SetLabel("vs BM_ListMemories/" + std::to_string(state.range(0)));
}

void BM_CountMemoriesByKind(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto counts = count_memories_by_kind();
    benchmark::DoNotOptimize(counts);
  }
}

// ---- The floor: the same pass written with general libraries only -----------------------------

using json = nlohmann::json;

struct PlainMemory {
  std::string id, kind, title, created_at, updated_at, source;
  json content;
  std::vector<std::string> tags;
};

std::vector<unsigned char> from_hex(const std::string& text) {
  std::vector<unsigned char> out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<unsigned char>(std::stoi(text.substr(2 * i, 2), nullptr, 16));
  }
  return out;
}

std::vector<unsigned char> from_base64(const std::string& text) {
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return {};
  std::size_t len = static_cast<std::size_t>(n);
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --len;
  out.resize(len);
  return out;
}

bool open_gcm(const unsigned char* key, const std::vector<unsigned char>& nonce,
              const std::vector<unsigned char>& sealed, std::string& plain) {
  if (sealed.size() < 16) return false;
  const int body = static_cast<int>(sealed.size() - 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  plain.resize(static_cast<std::size_t>(body));
  int len = 0;
  int fin = 0;
  const bool ok =
      EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx, nullptr, nullptr, key, nonce.data()) == 1 &&
      EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, sealed.data(), body) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16,
                          const_cast<unsigned char*>(sealed.data() + body)) == 1 &&
      EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

// Lists the folder, reads each file, parses the envelope with nlohmann-json, decodes it, opens
// it with OpenSSL, parses the memory with nlohmann-json into a record, and sorts newest first:
// what list_memories does, without any of our code.
void BM_Floor_ListMemories(benchmark::State& state) {
  ensure_vault(static_cast<int>(state.range(0)));
  const fs::path folder = data_folder() / kMemoriesFolder;
  const VaultKey key = session_key().value();
  for (auto _ : state) {
    std::vector<PlainMemory> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".enc") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const json envelope = json::parse(text, nullptr, false);
      if (!envelope.is_object()) continue;
      std::string plain;
      if (!open_gcm(key.data(), from_hex(envelope.at("nonce").get<std::string>()),
                    from_base64(envelope.at("ciphertext").get<std::string>()), plain)) {
        continue;
      }
      json doc = json::parse(plain, nullptr, false);
      if (!doc.is_object()) continue;
      PlainMemory m;
      m.id = doc.at("id").get<std::string>();
      m.kind = doc.at("kind").get<std::string>();
      m.title = doc.at("title").get<std::string>();
      m.content = std::move(doc.at("content"));
      m.created_at = doc.at("created_at").get<std::string>();
      m.updated_at = doc.at("updated_at").get<std::string>();
      m.tags = doc.at("tags").get<std::vector<std::string>>();
      m.source = doc.at("source").get<std::string>();
      out.push_back(std::move(m));
    }
    std::stable_sort(out.begin(), out.end(), [](const PlainMemory& a, const PlainMemory& b) {
      return a.updated_at > b.updated_at;
    });
    if (out.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("lost memories");
    benchmark::DoNotOptimize(out);
  }
}

// A listing of 10,000 takes a good part of a second: give each figure several passes.
BENCHMARK(BM_ListMemories)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ListMemoriesUnchanged)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CountMemoriesByKind)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Floor_ListMemories)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
