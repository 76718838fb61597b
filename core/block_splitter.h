#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace listtrim {

// A block of whole lines of a list and, once split, the record of each.
struct LineBlock {
  // Lines, each ended by LF, the last one maybe not (at the end of the
  // input); input.size() may be larger than `size`.
  std::vector<char> input;
  std::size_t size = 0;
  // After splitting: the lines' row records one after another, and where
  // each one's end table is.
  std::vector<std::uint8_t> records;
  std::vector<std::size_t> tables;
};

// Makes the row record of the first `kept` fields of every line of a block
// (lines as the load reads them: without LF, every CR dropped), as
// SplitFields splits them.
void SplitBlock(LineBlock& block, char separator, std::size_t kept);

// How a load starts its helper threads, and how many it asks for. A starter
// throws std::system_error when the system has no thread to give.
using ThreadStarter = std::thread (*)(std::function<void()> body);
struct LoadThreads {
  unsigned workers;
  ThreadStarter start;
};
// For tests: loads ask `threads->start` for `threads->workers` threads instead
// of asking std::thread for one per spare core; null puts that back.
void SetLoadThreadsForTesting(const LoadThreads* threads);

// Splits blocks of lines on other threads and hands them back in the order
// they were given. Only the thread that made it calls its methods; the
// blocks it hands out are that thread's alone until given back by Submit(),
// and again once returned by Oldest(). The destructor waits for the other
// threads, which touch nothing else. Where a thread cannot be started, the
// splitter goes on with those it has, down to none: the calling thread then
// splits every block itself in Oldest().
class BlockSplitter {
 public:
  BlockSplitter(char separator, std::size_t kept);
  ~BlockSplitter();
  BlockSplitter(const BlockSplitter&) = delete;
  BlockSplitter& operator=(const BlockSplitter&) = delete;

  // True when every block is in use: Oldest() must be taken first.
  bool Full() const { return pending_ == slots_.size(); }
  bool Empty() const { return pending_ == 0; }
  // A free block to fill; only when not Full().
  LineBlock& Free();
  // Sends the block Free() gave out to be split.
  void Submit();
  // Waits for the oldest submitted block to be split and gives it back;
  // meanwhile this thread splits it, or later ones, where no other thread
  // has begun. The block stays valid until the next call of Free(). Only
  // when not Empty(). Throws what splitting it threw.
  LineBlock& Oldest();

 private:
  enum class State { kFree, kQueued, kWorking, kDone };
  struct Slot {
    LineBlock block;
    State state = State::kFree;
    std::exception_ptr failure;  // what splitting threw, such as bad_alloc
  };

  void Split(Slot& slot);
  void Work();
  void Stop();
  std::size_t NextQueued() const;

  const char separator_;
  const std::size_t kept_;
  std::vector<Slot> slots_;
  std::size_t first_ = 0;    // the oldest submitted slot
  std::size_t next_ = 0;     // the slot Free() gives out
  std::size_t pending_ = 0;  // slots submitted and not yet given back
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace listtrim
