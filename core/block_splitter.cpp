#include "core/block_splitter.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/field_splitter.h"
#include "core/row_record.h"
#include "core/text_file.h"

namespace listtrim {
namespace {

// Blocks in flight: enough to keep every thread busy while the first one
// reads and stores rows, few enough to cost little memory.
constexpr std::size_t kSpareSlots = 2;
constexpr unsigned kMostThreads = 3;

unsigned OtherThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMostThreads);
}

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

const LoadThreads* threadsForTesting = nullptr;

}  // namespace

void SplitBlock(LineBlock& block, char separator, std::size_t kept) {
  block.tables.clear();
  std::vector<std::size_t> ends(kept);
  std::size_t used = 0;
  const char* p = block.input.data();
  const char* const end = p + block.size;
  std::string withoutCr;
  while (p < end) {
    const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* lineEnd = feed ? static_cast<const char*>(feed) : end;
    const std::string_view line =
        LineText(std::string_view(p, static_cast<std::size_t>(lineEnd - p)), withoutCr);
    p = feed ? lineEnd + 1 : end;
    const std::size_t room = RowRecord::MaxSize(line.size(), kept) + kSplitSlack;
    if (block.records.size() < used + room) {
      block.records.resize(std::max(2 * block.records.size(), used + room));
    }
    std::uint8_t* out = block.records.data() + used;
    SplitFields(line, separator, ends, reinterpret_cast<char*>(out));
    const RowRecord record = RowRecord::Finish(out, ends);
    block.tables.push_back(static_cast<std::size_t>(record.Table() - block.records.data()));
    used += record.Size();
  }
}

void SetLoadThreadsForTesting(const LoadThreads* threads) { threadsForTesting = threads; }

BlockSplitter::BlockSplitter(char separator, std::size_t kept)
    : separator_(separator), kept_(kept) {
  const unsigned threads = threadsForTesting ? threadsForTesting->workers : OtherThreads();
  const ThreadStarter start = threadsForTesting ? threadsForTesting->start : StartThread;
  slots_.resize(threads + kSpareSlots);
  threads_.reserve(threads);
  try {
    for (unsigned i = 0; i < threads; ++i) threads_.push_back(start([this] { Work(); }));
  } catch (const std::system_error&) {
    // No more threads to be had (a process limit, say): the ones started,
    // or the calling thread alone, split every block just the same.
  } catch (...) {
    Stop();
    throw;
  }
}

BlockSplitter::~BlockSplitter() { Stop(); }

void BlockSplitter::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

LineBlock& BlockSplitter::Free() { return slots_[next_].block; }

void BlockSplitter::Submit() {
  {
    const std::lock_guard lock(mutex_);
    slots_[next_].state = State::kQueued;
    next_ = (next_ + 1) % slots_.size();
    ++pending_;
  }
  queued_.notify_one();
}

// The oldest queued slot, or slots_.size() when none is.
std::size_t BlockSplitter::NextQueued() const {
  for (std::size_t k = 0; k < pending_; ++k) {
    const std::size_t i = (first_ + k) % slots_.size();
    if (slots_[i].state == State::kQueued) return i;
  }
  return slots_.size();
}

LineBlock& BlockSplitter::Oldest() {
  Slot& slot = slots_[first_];
  std::unique_lock lock(mutex_);
  while (slot.state != State::kDone) {
    // Rather than wait, this thread splits the oldest block no other one
    // has begun: this one, or one after it.
    const std::size_t next = NextQueued();
    if (next == slots_.size()) {
      done_.wait(lock);
      continue;
    }
    Slot& queued = slots_[next];
    queued.state = State::kWorking;
    lock.unlock();
    Split(queued);
    lock.lock();
    queued.state = State::kDone;
  }
  slot.state = State::kFree;
  first_ = (first_ + 1) % slots_.size();
  --pending_;
  if (slot.failure) std::rethrow_exception(std::exchange(slot.failure, nullptr));
  return slot.block;
}

// Catches what splitting throws, to be thrown on the thread that stores the
// rows, in its turn.
void BlockSplitter::Split(Slot& slot) {
  try {
    SplitBlock(slot.block, separator_, kept_);
  } catch (...) {
    slot.failure = std::current_exception();
  }
}

void BlockSplitter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || NextQueued() < slots_.size(); });
    if (stopping_) return;
    Slot& slot = slots_[NextQueued()];
    slot.state = State::kWorking;
    lock.unlock();
    Split(slot);
    lock.lock();
    slot.state = State::kDone;
    done_.notify_all();
  }
}

}  // namespace listtrim
