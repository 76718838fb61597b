/*
 * Benchmarks StreamList with an anonymous in-memory file as its target, reached by path through
 * /dev/fd, then turns the iteration count into throughput and adds output size and peak memory.
 */
#include "bench/stream_run.h"

#include <sys/mman.h>
#include <unistd.h>

#include "bench/process_stats.h"
#include "core/read/text_file.h"
#include "core/steps/list_stream.h"

namespace listtrim::bench {

void TimeStreamList(benchmark::State& state, const std::string& path, int rows,
                    std::uint64_t textBytes) {
  const int fd = ::memfd_create("listtrim-bench-stream", MFD_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("no memfd");
    return;
  }
  const std::string target = "/dev/fd/" + std::to_string(fd);
  off_t written = 0;
  for ([[maybe_unused]] auto _ : state) {
    InputFile file(path);
    StreamList(file, target, 1);

    state.PauseTiming();
    // The position is taken as the output's size, so it must be read before the rewind.
    written = ::lseek(fd, 0, SEEK_CUR);
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) state.SkipWithError("truncate");
    state.ResumeTiming();
  }
  ::close(fd);
  using benchmark::Counter;
  const auto runs = static_cast<double>(state.iterations());
  // kIsRate divides by the measured time: 10 runs of 1000 rows in 2 s report 5000 rows per second.
  state.counters["rows"] = Counter(runs * rows, Counter::kIsRate);
  state.counters["MB"] = Counter(runs * Megabytes(textBytes), Counter::kIsRate);
  state.counters["out_MB"] = Megabytes(static_cast<std::uint64_t>(written));
  state.counters["peak_rss_MB"] = Megabytes(PeakRssBytes());
}

}  // namespace listtrim::bench
