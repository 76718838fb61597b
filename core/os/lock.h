#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace listtrim::os {

// A lock and a condition to wait on, for threads that hand work to each
// other many times a second (the load's and the batch mode's blocks): the
// system's cheapest. On Linux the C++ library's, which are the system's own;
// on Windows its slim lock and condition variable, as the C++ library there
// (mingw-w64's POSIX threads) waits through semaphores, a call into the
// kernel for every hand-over even where none need wait.
#if defined(_WIN32)

// Takes the places of std::mutex for std::unique_lock and std::lock_guard.
class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  // NOLINTBEGIN(readability-identifier-naming): the names std::unique_lock calls.
  void lock();
  void unlock();
  // NOLINTEND(readability-identifier-naming)

 private:
  friend class ConditionVariable;
  void* state_ = nullptr;  // an SRWLOCK, unlocked while null
};

class ConditionVariable {
 public:
  ConditionVariable() = default;
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;
  // NOLINTBEGIN(readability-identifier-naming): the names of std::condition_variable's.
  void wait(std::unique_lock<Mutex>& lock);
  template <typename Predicate>
  void wait(std::unique_lock<Mutex>& lock, Predicate done) {
    while (!done()) wait(lock);
  }
  template <typename Rep, typename Period>
  std::cv_status wait_for(std::unique_lock<Mutex>& lock,
                          const std::chrono::duration<Rep, Period>& time) {
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(time).count();
    return WaitMilliseconds(lock, milliseconds > 0 ? static_cast<unsigned long>(milliseconds) : 0)
               ? std::cv_status::no_timeout
               : std::cv_status::timeout;
  }
  void notify_one();
  void notify_all();
  // NOLINTEND(readability-identifier-naming)

 private:
  // False where the time ran out.
  bool WaitMilliseconds(std::unique_lock<Mutex>& lock, unsigned long milliseconds);

  void* state_ = nullptr;  // a CONDITION_VARIABLE, no one waiting while null
};

#else

using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;

#endif

}  // namespace listtrim::os
