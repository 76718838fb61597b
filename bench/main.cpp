// Runs the benchmarks, or one of two small modes that measure a whole process
// from outside (for example under /usr/bin/time -v), where the benchmark
// library, the sample writer and the other benchmarks add nothing to the peak:
//
//   listtrim_bench --write-list LINES FILE   writes a sample list of LINES data lines
//   listtrim_bench --load FILE [TIMES]       loads FILE TIMES times into one grid
//   listtrim_bench --steps FILE OUT          load FILE, one cut, save to OUT, as
//                                            the window's three clicks would
//   listtrim_bench --cuts LINES [ROUNDS]     loads a sample list of LINES data lines
//                                            made in memory (no file, so lists
//                                            larger than the disk's cache fit),
//                                            then ROUNDS times a cut with its
//                                            record, its undo, its redo and the
//                                            undo again, as the window's history

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "bench/process_stats.h"
#include "bench/sample_list.h"
#include "core/list/cell_grid.h"
#include "core/steps/cut_history.h"
#include "core/steps/list_steps.h"

namespace {

using listtrim::bench::Megabytes;

int Usage(const char* program) {
  (void)std::fprintf(stderr,
                     "usage: %s --write-list LINES FILE | --load FILE [TIMES] | --steps FILE OUT"
                     " | --cuts LINES [ROUNDS]\n",
                     program);
  return 2;
}

// A whole non-negative number, or -1 for anything else.
int Count(const char* text) {
  int value = -1;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && value >= 0 ? value : -1;
}

int WriteList(const char* lines, const char* path) {
  const int count = Count(lines);
  const std::uint64_t bytes = listtrim::bench::WriteSampleList(path, count);
  std::printf("%s: %d lines, %llu bytes\n", path, count + 1,
              static_cast<unsigned long long>(bytes));
  return 0;
}

int Load(const char* path, int times) {
  using Clock = std::chrono::steady_clock;
  listtrim::CellGrid liste(8, 120, 18);
  for (int i = 1; i <= times; ++i) {
    const std::uint64_t faults = listtrim::bench::MinorFaults();
    const auto start = Clock::now();
    listtrim::LoadList(liste, path);
    const std::chrono::duration<double> seconds = Clock::now() - start;
    const int rows = liste.RowCount();
    std::printf(
        "load %d: %.3f s, %d rows, storage %.1f MB (%.1f B/row), rss %.1f MB, %llu page faults\n",
        i, seconds.count(), rows, Megabytes(liste.StorageBytes()),
        static_cast<double>(liste.StorageBytes()) / rows,
        Megabytes(listtrim::bench::CurrentRssBytes()),
        static_cast<unsigned long long>(listtrim::bench::MinorFaults() - faults));
  }
  std::printf("peak rss %.1f MB\n", Megabytes(listtrim::bench::PeakRssBytes()));
  return 0;
}

int Steps(const char* path, const char* out) {
  using Clock = std::chrono::steady_clock;
  listtrim::CellGrid liste(8, 120, 18);
  const auto start = Clock::now();
  listtrim::LoadList(liste, path);
  const auto loaded = Clock::now();
  listtrim::CutPathColumn(liste);
  const auto cut = Clock::now();
  listtrim::SaveList(liste, out);
  const auto saved = Clock::now();
  const auto seconds = [](auto from, auto to) {
    return std::chrono::duration<double>(to - from).count();
  };
  std::printf("load %.3f s, cut %.3f s, save %.3f s, all %.3f s, %d rows, peak rss %.1f MB\n",
              seconds(start, loaded), seconds(loaded, cut), seconds(cut, saved),
              seconds(start, saved), liste.RowCount(), Megabytes(listtrim::bench::PeakRssBytes()));
  return 0;
}

// The bytes of a sample list, made as they are read.
class SampleSource final : public listtrim::ByteSource {
 public:
  explicit SampleSource(int dataLines) : lines_(dataLines) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    while (text_.size() - at_ < size && written_ <= lines_) {
      text_.erase(0, at_);
      at_ = 0;
      for (int i = 0; i < 4096 && written_ <= lines_; ++i, ++written_) list_.AppendLine(text_);
    }
    const std::size_t given = std::min(size, text_.size() - at_);
    std::memcpy(buffer, text_.data() + at_, given);
    at_ += given;
    return given;
  }
  void Close() override {}

 private:
  listtrim::bench::SampleList list_;
  int lines_;
  int written_ = 0;
  std::string text_;
  std::size_t at_ = 0;
};

int Cuts(int lines, int rounds) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](auto from, auto to) {
    return std::chrono::duration<double>(to - from).count() * 1e3;
  };
  listtrim::CellGrid liste(8, 120, 18);
  SampleSource source(lines);
  const auto start = Clock::now();
  listtrim::LoadList(liste, source);
  std::printf("load %.0f ms, %d rows, storage %.1f MB, rss %.1f MB\n", ms(start, Clock::now()),
              liste.RowCount(), Megabytes(liste.StorageBytes()),
              Megabytes(listtrim::bench::CurrentRssBytes()));
  for (int round = 1; round <= rounds; ++round) {
    listtrim::CutHistory history;
    const auto t0 = Clock::now();
    history.Cut(liste);
    const auto t1 = Clock::now();
    const std::size_t kept = history.Bytes();
    history.Undo(liste);
    const auto t2 = Clock::now();
    history.Redo(liste);
    const auto t3 = Clock::now();
    history.Undo(liste);
    const auto t4 = Clock::now();
    std::printf(
        "round %d: cut %.1f ms, undo %.1f ms, redo %.1f ms, undo %.1f ms, history %.1f MB "
        "(%.2f B/row), storage %.1f MB\n",
        round, ms(t0, t1), ms(t1, t2), ms(t2, t3), ms(t3, t4), Megabytes(kept),
        static_cast<double>(kept) / liste.RowCount(), Megabytes(liste.StorageBytes()));
  }
  std::printf("peak rss %.1f MB\n", Megabytes(listtrim::bench::PeakRssBytes()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "--write-list" && argc == 4 && Count(argv[2]) >= 0) {
      return WriteList(argv[2], argv[3]);
    }
    if (mode == "--load" && (argc == 3 || argc == 4)) {
      return Load(argv[2], argc == 4 ? Count(argv[3]) : 1);
    }
    if (mode == "--steps" && argc == 4) return Steps(argv[2], argv[3]);
    if (mode == "--cuts" && (argc == 3 || argc == 4) && Count(argv[2]) >= 0) {
      return Cuts(Count(argv[2]), argc == 4 ? Count(argv[3]) : 3);
    }
  } catch (const std::exception& e) {
    (void)std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (mode == "--write-list" || mode == "--load" || mode == "--steps" || mode == "--cuts") {
    return Usage(argv[0]);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
