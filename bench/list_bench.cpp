// Speed and memory of the steps on lists of the size the tool is used with: a
// list of a million lines should load, be cut once and be saved in a quarter
// of the time mawk takes for the same, and keep less than half its own size
// in memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/process_stats.h"
#include "bench/sample_files.h"
#include "bench/sample_list.h"
#include "bench/stream_run.h"
#include "core/list/cell_grid.h"
#include "core/list/field_splitter.h"
#include "core/steps/cut_history.h"
#include "core/steps/list_steps.h"
#include "tests/support/reference.h"

namespace listtrim::bench {
namespace {

using benchmark::Counter;

constexpr double kMB = 1e6;

// The grid the window creates: eight columns of 120 pixels, rows of 18.
std::unique_ptr<CellGrid> NewListe() { return std::make_unique<CellGrid>(8, 120, 18); }

double PerRow(std::uint64_t bytes, int rows) {
  return static_cast<double>(bytes) / static_cast<double>(rows);
}

void AddMemoryCounters(benchmark::State& state, std::uint64_t storage, std::uint64_t kept,
                       int rows) {
  state.counters["storage_B/row"] = PerRow(storage, rows);
  state.counters["kept_B/row"] = PerRow(kept, rows);
  state.counters["rss_MB"] = Megabytes(CurrentRssBytes());
  state.counters["peak_rss_MB"] = Megabytes(PeakRssBytes());
}

// The contract's way: 42 calls of the reference TakeField, which the load's
// splitter must match.
void BM_TakeField(benchmark::State& state) {
  // The first data line of the sample: quoted names, blanks to trim, a path,
  // mostly empty trailing fields.
  SampleList sample;
  std::string text;
  sample.AppendLine(text);
  text.clear();
  sample.AppendLine(text);
  text.resize(text.size() - 2);  // without its CR LF, as the reader hands it over

  std::string_view field;
  for ([[maybe_unused]] auto _ : state) {
    std::string_view line = text;
    for (int i = 0; i < kListFields; ++i) {
      reference::TakeField(line, kListSeparator, field);
      benchmark::DoNotOptimize(field);
    }
    benchmark::DoNotOptimize(line);
  }
  const auto lines = static_cast<double>(state.iterations());
  state.counters["fields"] = Counter(lines * kListFields, Counter::kIsRate);
  state.counters["MB"] = Counter(lines * static_cast<double>(text.size()) / kMB, Counter::kIsRate);
  state.counters["line_B"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TakeField);

// What a load does with a line instead: the shown fields cut off in one
// pass, their bytes written one after another.
void BM_SplitFields(benchmark::State& state) {
  SampleList sample;
  std::string text;
  sample.AppendLine(text);
  text.clear();
  sample.AppendLine(text);
  text.resize(text.size() - 2);

  std::vector<char> out(text.size() + kSplitSlack);
  std::array<std::size_t, kShownFields> ends{};
  for ([[maybe_unused]] auto _ : state) {
    SplitFields(text, kListSeparator, ends, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(ends);
  }
  const auto lines = static_cast<double>(state.iterations());
  state.counters["fields"] = Counter(lines * kShownFields, Counter::kIsRate);
  state.counters["MB"] = Counter(lines * static_cast<double>(text.size()) / kMB, Counter::kIsRate);
}
BENCHMARK(BM_SplitFields);

// Step "1" into a grid as the window has it at start.
void BM_LoadList(benchmark::State& state) {
  const auto& list = SampleFiles::Get().ListOf(static_cast<int>(state.range(0)));
  std::uint64_t storage = 0;
  std::uint64_t rss = 0;
  const IoCounts before = ReadIoCounts();
  const std::uint64_t faultsBefore = MinorFaults();
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    auto liste = NewListe();
    state.ResumeTiming();

    LoadList(*liste, list.path);

    state.PauseTiming();
    benchmark::DoNotOptimize(liste->Cell(7, list.rows - 1).data());
    storage = liste->StorageBytes();
    rss = CurrentRssBytes();  // with the grid still alive
    liste.reset();
    state.ResumeTiming();
  }
  const IoCounts after = ReadIoCounts();
  const auto loads = static_cast<double>(state.iterations());
  state.counters["rows"] = Counter(loads * list.rows, Counter::kIsRate);
  state.counters["MB"] = Counter(loads * Megabytes(list.bytes), Counter::kIsRate);
  state.counters["page_faults"] = static_cast<double>(MinorFaults() - faultsBefore) / loads;
  state.counters["file_MB"] = Megabytes(list.bytes);
  state.counters["read_calls"] = static_cast<double>(after.readCalls - before.readCalls) / loads;
  AddMemoryCounters(state, storage, list.keptBytes, list.rows);
  state.counters["rss_MB"] = Megabytes(rss);
}
BENCHMARK(BM_LoadList)->Arg(100'000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadList)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Step "1" clicked again and again on the same file: each load replaces
// every row, and the storage of the replaced rows has to be given back.
void BM_LoadListAgain(benchmark::State& state) {
  const auto& list = SampleFiles::Get().ListOf(static_cast<int>(state.range(0)));
  auto liste = NewListe();
  std::uint64_t first = 0;
  std::uint64_t largest = 0;
  for ([[maybe_unused]] auto _ : state) {
    LoadList(*liste, list.path);

    state.PauseTiming();
    const std::uint64_t storage = liste->StorageBytes();
    if (first == 0) first = storage;
    largest = std::max(largest, storage);
    state.ResumeTiming();
  }
  const auto loads = static_cast<double>(state.iterations());
  state.counters["rows"] = Counter(loads * list.rows, Counter::kIsRate);
  state.counters["storage_first_MB"] = Megabytes(first);
  state.counters["storage_max_MB"] = Megabytes(largest);
  state.counters["storage_last_MB"] = Megabytes(liste->StorageBytes());
  AddMemoryCounters(state, liste->StorageBytes(), list.keptBytes, list.rows);
}
BENCHMARK(BM_LoadListAgain)
    ->Arg(1'000'000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Step "2" clicked repeatedly on a loaded list. Every path has at least four
// slashes, so each of the four clicks still cuts a segment in every row.
void BM_CutPathColumn(benchmark::State& state) {
  const auto& list = SampleFiles::Get().ListOf(static_cast<int>(state.range(0)));
  auto liste = NewListe();
  LoadList(*liste, list.path);
  const std::uint64_t loaded = liste->StorageBytes();
  for ([[maybe_unused]] auto _ : state) {
    CutPathColumn(*liste);
    benchmark::DoNotOptimize(liste->Cell(7, list.rows - 1).data());
  }
  const auto clicks = static_cast<double>(state.iterations());
  state.counters["rows"] = Counter(clicks * (list.rows - 1), Counter::kIsRate);
  state.counters["storage_growth_MB"] = Megabytes(liste->StorageBytes()) - Megabytes(loaded);
  state.counters["last_path_B"] = static_cast<double>(liste->Cell(7, list.rows - 1).size());
}
BENCHMARK(BM_CutPathColumn)
    ->Arg(1'000'000)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Ctrl+Z after step "2", and Ctrl+Y: each should cost no more than the cut
// itself, and what the history keeps should stay well under the list's own
// storage. The time is the undo's; the cut's and the redo's are counters.
void BM_UndoCut(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto& list = SampleFiles::Get().ListOf(static_cast<int>(state.range(0)));
  auto liste = NewListe();
  LoadList(*liste, list.path);
  const std::uint64_t loaded = liste->StorageBytes();
  CutHistory history;
  double cutSeconds = 0;
  double redoSeconds = 0;
  std::size_t kept = 0;
  for ([[maybe_unused]] auto _ : state) {
    const auto start = Clock::now();
    history.Cut(*liste);
    const auto cut = Clock::now();
    kept = history.Bytes();
    history.Undo(*liste);
    const auto undone = Clock::now();
    history.Redo(*liste);
    const auto redone = Clock::now();
    history.Undo(*liste);
    history.Clear();
    benchmark::DoNotOptimize(liste->Cell(7, list.rows - 1).data());
    cutSeconds += std::chrono::duration<double>(cut - start).count();
    redoSeconds += std::chrono::duration<double>(redone - undone).count();
    state.SetIterationTime(std::chrono::duration<double>(undone - cut).count());
  }
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["cut_ms"] = cutSeconds / rounds * 1e3;
  state.counters["redo_ms"] = redoSeconds / rounds * 1e3;
  state.counters["history_MB"] = Megabytes(kept);
  state.counters["list_MB"] = Megabytes(loaded);
  state.counters["storage_growth_MB"] = Megabytes(liste->StorageBytes()) - Megabytes(loaded);
  state.counters["peak_rss_MB"] = Megabytes(PeakRssBytes());
}
BENCHMARK(BM_UndoCut)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_UndoCut)
    ->Arg(10'000'000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Step "3" on a loaded list: the eight shown columns of every row, written
// through the output buffer and made durable before the old file is replaced.
void BM_SaveList(benchmark::State& state) {
  auto& files = SampleFiles::Get();
  const auto& list = files.ListOf(static_cast<int>(state.range(0)));
  const std::string target = files.Scratch("saved.csv");
  auto liste = NewListe();
  LoadList(*liste, list.path);
  const IoCounts before = ReadIoCounts();
  for ([[maybe_unused]] auto _ : state) SaveList(*liste, target);
  const IoCounts after = ReadIoCounts();

  const auto saves = static_cast<double>(state.iterations());
  const auto written = static_cast<double>(after.bytesWritten - before.bytesWritten);
  const auto writeCalls = static_cast<double>(after.writeCalls - before.writeCalls);
  state.counters["rows"] = Counter(saves * list.rows, Counter::kIsRate);
  state.counters["MB"] = Counter(written / kMB, Counter::kIsRate);
  state.counters["file_MB"] = written / saves / kMB;
  state.counters["write_calls"] = writeCalls / saves;
  state.counters["KB/write"] = writeCalls > 0 ? written / writeCalls / 1e3 : 0;
}
BENCHMARK(BM_SaveList)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The batch mode's one pass: load, one cut and save of every line, with the
// lines split, cut and joined on the spare cores. The target is a stream in
// memory, emptied between runs, so that the disk's flush is not timed.
void BM_StreamList(benchmark::State& state) {
  const auto& list = SampleFiles::Get().ListOf(static_cast<int>(state.range(0)));
  TimeStreamList(state, list.path, list.rows, list.bytes);
}
BENCHMARK(BM_StreamList)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace listtrim::bench
