// Find on a loaded list of ten million lines: the window's search must answer
// well under a second, also when nothing matches and every shown cell is read.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string_view>

#include "bench/sample_files.h"
#include "core/list/cell_grid.h"
#include "core/steps/cell_search.h"
#include "core/steps/list_steps.h"
#include "tests/support/pattern_of.h"

namespace listtrim::bench {
namespace {

using benchmark::Counter;
using testing_support::PatternOf;

// One grid for every case: loading ten million lines takes longer than all
// the searches.
const CellGrid& Loaded(int rows) {
  static std::unique_ptr<CellGrid> liste;
  static int loadedRows = 0;
  if (!liste || loadedRows != rows) {
    liste = std::make_unique<CellGrid>(8, 120, 18);
    LoadList(*liste, SampleFiles::Get().ListOf(rows).path);
    loadedRows = rows;
  }
  return *liste;
}

// A search that finds nothing reads every shown cell of the body once: the
// most a search can cost. "nirgendwo" starts with a letter that is rare in
// the sample; "/srv/x" with a byte every path holds several times.
void BM_FindNothing(benchmark::State& state, std::string_view text, bool matchCase) {
  const int rows = static_cast<int>(state.range(0));
  const CellGrid& liste = Loaded(rows);
  const BytePattern pattern = PatternOf(text, matchCase);
  const CellQuery query{pattern, pattern};
  for ([[maybe_unused]] auto _ : state) {
    const std::optional<CellPlace> found = FindCell(liste, query, 1, 8, std::nullopt);
    if (found) state.SkipWithError("found a text the sample never holds");
    benchmark::DoNotOptimize(found);
  }
  state.counters["rows"] =
      Counter(static_cast<double>(state.iterations()) * rows, Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_FindNothing, rare_first_byte_case_kept, "nirgendwo", true)
    ->Arg(10'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FindNothing, rare_first_byte_case_ignored, "nirgendwo", false)
    ->Arg(10'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FindNothing, common_first_byte, "/srv/x", true)
    ->Arg(10'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Texts of one byte: no pair to look for.
BENCHMARK_CAPTURE(BM_FindNothing, one_byte, "#", true)
    ->Arg(10'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FindNothing, one_letter_case_ignored, "q", false)
    ->Arg(10'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace listtrim::bench
