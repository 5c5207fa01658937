// The strict reader beside nlohmann's own parser on the same document.
#include <benchmark/benchmark.h>

#include "common/strict_json.h"

namespace {

// Builds an array of items objects, each with an id like "mem_0", a fixed title, three tags and a
// nested content object holding 200 'x' characters and the index as score, then dumps it
// compactly.
std::string sample_document(int items) {
  kw::json arr = kw::json::array();
  for (int i = 0; i < items; ++i) {
    arr.push_back({{"id", "mem_" + std::to_string(i)},
                   {"title", "A title with some words in it"},
                   {"tags", {"one", "two", "three"}},
                   {"content", {{"description", std::string(200, 'x')}, {"score", i}}}});
  }
  return arr.dump();
}

void BM_StrictReader(benchmark::State& state) {
  // The document is built once, outside the timed loop, so only parsing is measured.
  std::string doc = sample_document(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kw::parse_strict(doc));
  // Throughput is iterations times document size, so both benchmarks report comparable bytes per
  // second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_Floor_NlohmannParse(benchmark::State& state) {
  std::string doc = sample_document(static_cast<int>(state.range(0)));
  // The same document through kw::json::parse gives the baseline the strict reader is set against.
  for (auto _ : state) benchmark::DoNotOptimize(kw::json::parse(doc));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

BENCHMARK(BM_StrictReader)->Arg(1000);
BENCHMARK(BM_Floor_NlohmannParse)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
