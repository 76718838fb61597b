#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "core/list/cell_grid.h"
#include "core/list/length_table.h"
#include "core/steps/step_progress.h"

namespace listtrim {

// Room for two chunks of numbers (see LengthTable), one for each thread.
struct ChunkRoom {
  std::span<std::size_t> first;
  std::span<std::size_t> second;
};

// Runs work(chunk, room) for each chunk from 0 to chunks - 1, on the calling
// thread and on helper threads of the spare cores where there are enough
// chunks for them; every chunk is worked on once, by one thread, in no
// fixed order. Reports how many of `rows` rows are done to `progress` from
// the calling thread alone, which cannot stop it. Once every thread has
// stopped, the failure of the first in order of the chunks that failed, if
// any did, is thrown; chunks after a failed one may not have been worked on.
void ForEachChunk(std::size_t chunks, std::size_t rows, StepProgress* progress,
                  const std::function<void(std::size_t chunk, const ChunkRoom& room)>& work);

// ForEachChunk of `make`, which makes chunk `chunk` of the path column's new
// hidden lengths (see CellGrid::CutPathChunk); then puts every chunk made
// into `liste`. Where one failed, none is put in and the grid is as it was.
void RemakeHidden(
    CellGrid& liste, std::size_t chunks, std::size_t rows, StepProgress* progress,
    const std::function<LengthTable::Chunk(std::size_t chunk, const ChunkRoom& room)>& make);

}  // namespace listtrim
