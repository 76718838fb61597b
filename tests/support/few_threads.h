#pragma once

#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>

#include "tests/support/scoped_calls.h"

namespace listtrim::testing_support {

// How many more threads StartFewThreads starts; negative: no limit.
inline int threadStartsLeft = 0;

// Starts threads as std::thread does until `threadStartsLeft` are used up,
// then fails as a system out of threads does.
inline std::thread StartFewThreads(std::function<void()> body) {
  if (threadStartsLeft-- == 0) throw std::system_error(EAGAIN, std::generic_category());
  return std::thread(std::move(body));
}

// While it lives, a pool for the spare cores asks for three threads, as on
// four cores, and gets only `starts` of them (negative: all).
class FewThreads {
 public:
  explicit FewThreads(int starts) {
    threadStartsLeft = starts;
    calls_->startThread = StartFewThreads;
    calls_->cores = [] { return 4u; };
  }

 private:
  ScopedCalls calls_;
};

}  // namespace listtrim::testing_support
