#include "core/list/arena.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "core/os/system_calls.h"

namespace listtrim {
namespace {

constexpr std::size_t kMaxBlock = std::size_t{16} << 20;
constexpr std::size_t kPage = 4096;

}  // namespace

Arena::~Arena() {
  while (!blocks_.empty()) Free(blocks_.begin());
}

std::uint8_t* Arena::Reserve(std::size_t size) {
  if (current_ == blocks_.end() || current_->second.capacity - current_->second.used < size) {
    StartNewBlock();
    const std::size_t capacity = (std::max(size, nextCapacity_) + kPage - 1) / kPage * kPage;
    // Large pages for the largest blocks, which a large load fills.
    const auto mapped = os::Calls().mapPages(
        capacity, capacity >= kMaxBlock ? os::Pages::kLarge : os::Pages::kSmall);
    if (!mapped) throw std::bad_alloc();
    void* start = *mapped;
    mapped_ += capacity;
    current_ =
        blocks_.emplace(reinterpret_cast<std::uintptr_t>(start), Block{capacity, 0, 0}).first;
    nextCapacity_ = std::min(nextCapacity_ * 2, kMaxBlock);
  }
  return reinterpret_cast<std::uint8_t*>(current_->first) + current_->second.used;
}

void Arena::Commit(std::size_t size) {
  Block& block = current_->second;
  block.used += size;
  block.live += size;
  used_ += size;
  live_ += size;
}

std::uint8_t* Arena::Allocate(std::size_t size) {
  std::uint8_t* p = Reserve(size);
  Commit(size);
  return p;
}

void Arena::StartNewBlock() {
  // An emptied current block stays for reuse only as long as it is current.
  if (current_ != blocks_.end() && current_->second.live == 0) Free(current_);
  current_ = blocks_.end();
}

void Arena::Absorb(Arena& other) {
  if (&other == this) return;
  // Its only block that may hold nothing is the current one.
  other.StartNewBlock();
  // Blocks are keyed by their address, so no two of them can collide.
  blocks_.merge(other.blocks_);
  used_ += std::exchange(other.used_, 0);
  live_ += std::exchange(other.live_, 0);
  mapped_ += std::exchange(other.mapped_, 0);
  other.lastReleased_ = other.blocks_.end();
}

void Arena::Release(const std::uint8_t* p, std::size_t size) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  // Releases come in runs from one block (a cut goes through the rows in
  // the order they were stored), so the last block found is tried first.
  auto block = lastReleased_;
  if (block == blocks_.end() || address < block->first ||
      address >= block->first + block->second.capacity) {
    block = std::prev(blocks_.upper_bound(address));
  }
  lastReleased_ = block;
  block->second.live -= size;
  live_ -= size;
  if (block->second.live > 0) return;
  if (block == current_ && block->second.capacity <= kMaxBlock) {
    used_ -= block->second.used;  // nothing in it is used: start it afresh
    block->second.used = 0;
  } else {
    Free(block);
  }
}

void Arena::Free(Blocks::iterator block) {
  used_ -= block->second.used;
  live_ -= block->second.live;
  mapped_ -= block->second.capacity;
  os::Calls().unmapPages(reinterpret_cast<void*>(block->first), block->second.capacity);
  if (block == current_) current_ = blocks_.end();
  if (block == lastReleased_) lastReleased_ = blocks_.end();
  blocks_.erase(block);
}

}  // namespace listtrim
