#pragma once

// Replaces the global operator new and delete of the test program that
// includes this header (in one of its files only), so that its tests can
// watch what is allocated and make memory run out.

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
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// GCC takes free() after an inlined operator new for a mismatch; here the
// two belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop
