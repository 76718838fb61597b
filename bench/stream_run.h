#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace listtrim::bench {

// Times the batch mode's one pass over the list in the file at `path` (load,
// one cut and save of every line) into a stream in memory, emptied between
// runs, so that the disk's flush is not timed. `rows` and `textBytes` are the
// list's, for the rates.
void TimeStreamList(benchmark::State& state, const std::string& path, int rows,
                    std::uint64_t textBytes);

}  // namespace listtrim::bench
