// The read of a gzip list: its inflate alone, and the batch mode's pass on it
// beside the same pass on the plain list (BM_StreamList).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_stats.h"
#include "bench/sample_files.h"
#include "bench/stream_run.h"
#include "core/read/gzip_source.h"
#include "core/read/text_file.h"

namespace listtrim::bench {
namespace {

using benchmark::Counter;

struct GzipList {
  std::string path;
  std::uint64_t bytes = 0;      // the gzip file's size
  std::uint64_t textBytes = 0;  // the list's
  int rows = 0;
};

// The sample list as gzip writes it by default (level 6), once per run.
const GzipList& GzipOf(int dataLines) {
  static GzipList gzip;
  if (!gzip.path.empty()) return gzip;
  const auto& list = SampleFiles::Get().ListOf(dataLines);
  gzip.path = list.path + ".gz";
  gzip.textBytes = list.bytes;
  gzip.rows = list.rows;
  std::ifstream in(list.path, std::ios::binary);
  gzFile out = gzopen(gzip.path.c_str(), "wb6");
  std::vector<char> buffer(std::size_t{1} << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    gzwrite(out, buffer.data(), static_cast<unsigned>(in.gcount()));
  }
  gzclose(out);
  std::ifstream written(gzip.path, std::ios::binary | std::ios::ate);
  gzip.bytes = static_cast<std::uint64_t>(written.tellg());
  return gzip;
}

// The text of the gzip sample read as a load reads it, in 256 KiB pieces.
void BM_InflateList(benchmark::State& state) {
  const GzipList& gzip = GzipOf(static_cast<int>(state.range(0)));
  std::vector<char> buffer(std::size_t{256} << 10);
  std::uint64_t text = 0;
  for ([[maybe_unused]] auto _ : state) {
    InputFile file(gzip.path);
    GzipSource source(file);
    text = 0;
    while (const std::size_t n = source.Read(buffer.data(), buffer.size())) text += n;
  }
  if (text != gzip.textBytes) state.SkipWithError("not the list's text");
  const auto runs = static_cast<double>(state.iterations());
  state.counters["MB"] = Counter(runs * Megabytes(text), Counter::kIsRate);
  state.counters["gzip_MB"] = Megabytes(gzip.bytes);
}
BENCHMARK(BM_InflateList)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// BM_StreamList on the gzip sample: the batch mode's pass, one cut, into a
// stream in memory.
void BM_StreamListGzip(benchmark::State& state) {
  const GzipList& gzip = GzipOf(static_cast<int>(state.range(0)));
  TimeStreamList(state, gzip.path, gzip.rows, gzip.textBytes);
}
BENCHMARK(BM_StreamListGzip)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace listtrim::bench
