#include "core/read/ordered_pool.h"

#include <algorithm>

namespace listtrim {
namespace {

// Spare cores beyond this are left to others.
constexpr unsigned kMostWorkers = 3;

const PoolThreads* threadsForTesting = nullptr;

}  // namespace

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

PoolThreads SpareCoreThreads() {
  if (threadsForTesting) return *threadsForTesting;
  const unsigned cores = std::thread::hardware_concurrency();
  return {std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMostWorkers), StartThread};
}

void SetSpareCoreThreadsForTesting(const PoolThreads* threads) { threadsForTesting = threads; }

}  // namespace listtrim
