#include "core/read/ordered_pool.h"

#include <algorithm>

namespace listtrim {
namespace {

// Spare cores beyond this are left to others.
constexpr unsigned kMostWorkers = 3;

}  // namespace

unsigned SpareCoreThreads() {
  const unsigned cores = os::Calls().cores();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMostWorkers);
}

}  // namespace listtrim
