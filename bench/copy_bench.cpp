// Copying from the grid: Ctrl+A and Ctrl+C on a loaded list of a million
// rows, on Qt's offscreen platform. Built with -DLISTTRIM_BENCH=ON as
// target listtrim_copy_bench.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>

#include "bench/sample_files.h"
#include "core/steps/list_steps.h"
#include "platform/clipboard_text.h"
#include "platform/string_grid.h"

namespace {

using benchmark::Counter;
using listtrim::bench::SampleFiles;

// The whole list as text: every shown column of every row, header included.
void BM_ClipboardText(benchmark::State& state) {
  const auto& list = SampleFiles::Get().ListOf(static_cast<int>(state.range(0)));
  listtrim::CellGrid liste(8, 120, 18);
  listtrim::LoadList(liste, list.path);
  qsizetype chars = 0;
  for ([[maybe_unused]] auto _ : state) {
    const QString text = listtrim::ClipboardText(liste, 0, 0, 7, liste.RowCount() - 1);
    chars = text.size();
    benchmark::DoNotOptimize(text.constData());
  }
  state.counters["rows"] =
      Counter(static_cast<double>(state.iterations()) * list.rows, Counter::kIsRate);
  state.counters["text_MB"] = static_cast<double>(chars) * 2 / (1024.0 * 1024.0);
}
BENCHMARK(BM_ClipboardText)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the user waits for: Ctrl+C after Ctrl+A in the grid, until the text
// is on the clipboard.
void BM_CopyAllFromTheGrid(benchmark::State& state) {
  const auto& list = SampleFiles::Get().ListOf(static_cast<int>(state.range(0)));
  listtrim::TStringGrid liste(8, 120, 18);
  listtrim::LoadList(liste.Cells(), list.path);
  liste.Refresh();
  for ([[maybe_unused]] auto _ : state) {
    liste.selectAll();
    liste.CopySelection();
    state.PauseTiming();
    QGuiApplication::clipboard()->clear();
    state.ResumeTiming();
  }
  state.counters["rows"] =
      Counter(static_cast<double>(state.iterations()) * list.rows, Counter::kIsRate);
}
BENCHMARK(BM_CopyAllFromTheGrid)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
