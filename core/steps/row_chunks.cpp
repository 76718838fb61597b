#include "core/steps/row_chunks.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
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
constexpr std::size_t kRows = LengthTable::kChunkRows;

// The chunks of one ForEachChunk, shared by its threads.
class ChunkRun {
 public:
  ChunkRun(std::size_t chunks, std::size_t rows, StepProgress* progress,
           const std::function<void(std::size_t, const ChunkRoom&)>& work)
      : chunks_(chunks), rows_(rows), progress_(progress), work_(work) {}

  // Takes chunks until there are none left or one failed; reports progress
  // where told to, as the calling thread is.
  void Serve(const ChunkRoom& room, bool reports) {
    for (std::size_t chunk = next_++; chunk < chunks_; chunk = next_++) {
      try {
        work_(chunk, room);
        const std::size_t finished = ++done_;
        if (reports && progress_) Report(std::min(finished * kRows, rows_));
      } catch (...) {
        Fail(chunk);
        return;
      }
    }
  }
  // Lets no thread begin another chunk.
  void Stop() { next_ = chunks_; }
  // After every thread has stopped.
  void Finish() {
    if (failure_) std::rethrow_exception(failure_);
    if (progress_) Report(rows_);
  }

 private:
  void Report(std::uint64_t done) {
    progress_->Rows(done, rows_);
    progress_->Report(done, rows_);
  }
  void Fail(std::size_t chunk) {
    const std::lock_guard<std::mutex> lock(failureLock_);
    if (chunk < failedChunk_) {
      failedChunk_ = chunk;
      failure_ = std::current_exception();
    }
    Stop();
  }

  const std::size_t chunks_;
  const std::size_t rows_;
  StepProgress* const progress_;
  const std::function<void(std::size_t, const ChunkRoom&)>& work_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> done_{0};
  std::mutex failureLock_;
  std::size_t failedChunk_ = SIZE_MAX;
  std::exception_ptr failure_;
};

}  // namespace

void ForEachChunk(std::size_t chunks, std::size_t rows, StepProgress* progress,
                  const std::function<void(std::size_t chunk, const ChunkRoom& room)>& work) {
  const std::size_t helpers = std::min<std::size_t>(SpareCoreThreads(), chunks / kChunksPerHelper);
  // All the room there is, before any chunk is begun.
  std::vector<std::size_t> room(2 * kRows * (helpers + 1));
  const auto roomOf = [&room](std::size_t thread) {
    const std::span<std::size_t> all(room.data() + 2 * kRows * thread, 2 * kRows);
    return ChunkRoom{all.first(kRows), all.last(kRows)};
  };
  ChunkRun run(chunks, rows, progress, work);
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    for (std::size_t t = 1; t <= helpers; ++t) {
      threads.push_back(
          os::Calls().startThread([&run, own = roomOf(t)] { run.Serve(own, false); }));
    }
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do the work.
  } catch (...) {
    run.Stop();
    for (std::thread& thread : threads) thread.join();
    throw;
  }
  run.Serve(roomOf(0), true);
  for (std::thread& thread : threads) thread.join();
  run.Finish();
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
