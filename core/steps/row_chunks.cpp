#include "core/steps/row_chunks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/list/length_table.h"
#include "core/os/system_calls.h"
#include "core/read/ordered_pool.h"

namespace listtrim {
namespace {

// A helper thread pays for itself only on this many chunks and more.
constexpr std::size_t kChunksPerHelper = 32;

}  // namespace

void ForEachChunk(std::size_t chunks, std::size_t rows, StepProgress* progress,
                  const std::function<void(std::size_t chunk, const ChunkRoom& room)>& work) {
  const std::size_t helpers = std::min<std::size_t>(SpareCoreThreads(), chunks / kChunksPerHelper);
  // All the room there is, before any chunk is begun.
  constexpr std::size_t kRows = LengthTable::kChunkRows;
  std::vector<std::size_t> room(2 * kRows * (helpers + 1));
  const auto roomOf = [&room](std::size_t thread) {
    const std::span<std::size_t> all(room.data() + 2 * kRows * thread, 2 * kRows);
    return ChunkRoom{all.first(kRows), all.last(kRows)};
  };

  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::mutex failureLock;
  std::size_t failedChunk = chunks;
  std::exception_ptr failure;
  // Takes chunks until there are none left or one failed.
  const auto serve = [&](const ChunkRoom& own, bool reports) {
    for (std::size_t chunk = next++; chunk < chunks; chunk = next++) {
      try {
        work(chunk, own);
        const std::size_t finished = ++done;
        if (reports && progress) {
          const auto at = static_cast<std::uint64_t>(std::min(finished * kRows, rows));
          progress->Rows(at, rows);
          progress->Report(at, rows);
        }
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (chunk < failedChunk) {
          failedChunk = chunk;
          failure = std::current_exception();
        }
        next = chunks;
        return;
      }
    }
  };

  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    for (std::size_t t = 1; t <= helpers; ++t) {
      threads.push_back(os::Calls().startThread([&serve, own = roomOf(t)] { serve(own, false); }));
    }
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do the work.
  } catch (...) {
    next = chunks;
    for (std::thread& thread : threads) thread.join();
    throw;
  }
  serve(roomOf(0), true);
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
  if (progress) {
    progress->Rows(rows, rows);
    progress->Report(rows, rows);
  }
}

void RemakeHidden(
    CellGrid& liste, std::size_t chunks, std::size_t rows, StepProgress* progress,
    const std::function<LengthTable::Chunk(std::size_t chunk, const ChunkRoom& room)>& make) {
  std::vector<LengthTable::Chunk> made(chunks);
  ForEachChunk(chunks, rows, progress,
               [&](std::size_t chunk, const ChunkRoom& room) { made[chunk] = make(chunk, room); });
  liste.GrowHidden(chunks);
  for (std::size_t chunk = 0; chunk < chunks; ++chunk)
    liste.PutHidden(chunk, std::move(made[chunk]));
}

}  // namespace listtrim
