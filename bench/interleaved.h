#pragma once
// Ratios whose two sides run in turn within one process: every benchmark iteration is one round
// in which each side runs once (the order alternating from round to round), each timed on its
// own with its preparation left out. The figure of the benchmark is the first side's time;
// counters give each side's median in milliseconds and each ratio's median over the rounds with
// its lowest and highest value ("<a>/<b>", "<a>/<b> min", "<a>/<b> max"), which
// scripts/bench_ratios.py prints.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kw::bench {

struct Side {
  std::string name;
  std::function<void()> run;                 // timed
  std::function<void()> prepare = [] {};     // before each run, not timed
};

inline double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the rounds; `ratios` names pairs of sides (numerator, denominator) by index.
inline void run_interleaved(benchmark::State& state, const std::vector<Side>& sides,
                            const std::vector<std::pair<std::size_t, std::size_t>>& ratios) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::vector<double>> times(sides.size());
  std::size_t round = 0;
  for (auto _ : state) {
    std::vector<double> this_round(sides.size());
    for (std::size_t k = 0; k < sides.size(); ++k) {
      // Odd rounds run the sides in the opposite order.
      const std::size_t i = round % 2 ? sides.size() - 1 - k : k;
      sides[i].prepare();
      const auto start = Clock::now();
      sides[i].run();
      this_round[i] = std::chrono::duration<double>(Clock::now() - start).count();
    }
    for (std::size_t i = 0; i < sides.size(); ++i) times[i].push_back(this_round[i]);
    state.SetIterationTime(this_round[0]);
    ++round;
  }
  for (std::size_t i = 0; i < sides.size(); ++i) {
    state.counters[sides[i].name + " ms"] = median_of(times[i]) * 1e3;
  }
  for (const auto& [a, b] : ratios) {
    std::vector<double> r;
    for (std::size_t k = 0; k < times[a].size(); ++k) {
      if (times[b][k] > 0) r.push_back(times[a][k] / times[b][k]);
    }
    if (r.empty()) continue;
    const std::string name = sides[a].name + "/" + sides[b].name;
    state.counters[name] = median_of(r);
    state.counters[name + " min"] = *std::min_element(r.begin(), r.end());
    state.counters[name + " max"] = *std::max_element(r.begin(), r.end());
  }
}

}  // namespace kw::bench
