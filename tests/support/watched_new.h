#pragma once

// Replaces the global operator new and delete of the test program that
// includes this header (in one of its files only), so that its tests can
// watch what is allocated and make memory run out.

#include <malloc.h>
#if defined(_WIN32)
#define malloc_usable_size _msize
#endif

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace listtrim::testing_support {

// The largest block asked of operator new while `watchingAllocations` is
// set: a text copied into a buffer of its own size shows up here.
inline std::atomic<bool> watchingAllocations{false};
inline std::atomic<std::size_t> largestAllocation{0};
// Memory running out: while this counts down, the allocation that takes it
// to 0 fails as a full memory would. -1: nothing fails.
inline std::atomic<long> allocationsUntilFailure{-1};
// The bytes operator new has given and not yet got back, as the allocator
// counts them, and their most since a test set it to the bytes live then.
inline std::atomic<std::size_t> liveBytes{0};
inline std::atomic<std::size_t> mostLiveBytes{0};

}  // namespace listtrim::testing_support

void* operator new(std::size_t size) {
  using namespace listtrim::testing_support;
  if (allocationsUntilFailure.load(std::memory_order_relaxed) >= 0 &&
      allocationsUntilFailure.fetch_sub(1) == 1) {
    throw std::bad_alloc();
  }
  if (watchingAllocations.load(std::memory_order_relaxed)) {
    std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
    while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
    }
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const std::size_t live =
      liveBytes.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
  std::size_t most = mostLiveBytes.load(std::memory_order_relaxed);
  while (live > most && !mostLiveBytes.compare_exchange_weak(most, live)) {
  }
  return block;
}
// GCC takes free() after an inlined operator new for a mismatch; here the
// two belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
  if (block != nullptr) listtrim::testing_support::liveBytes.fetch_sub(malloc_usable_size(block));
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
#pragma GCC diagnostic pop
