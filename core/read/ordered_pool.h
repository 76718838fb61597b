#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/os/lock.h"
#include "core/os/system_calls.h"

namespace listtrim {

// The workers a pool gets for the spare cores: one for each core but the
// caller's, at least one, at most three.
unsigned SpareCoreThreads();

// Runs `work` on jobs on other threads and hands the jobs back in the order
// they were submitted. Only the thread that made the pool calls its methods:
// it fills a job that Fill() gives out, sends it off with Submit(), and takes
// the jobs back with TakeNext(), oldest first. A job is that thread's alone
// from Fill() to Submit() and again once TakeNext() gave it back, until the
// Fill() after that; a job filled and not submitted is given out again.
//
// TakeNext() waits for its job, and meanwhile runs `work` itself on it, or on
// a later job, where no worker has begun, so that the jobs get done also
// when no worker could be started. Threads are started through the system's
// table of calls; where one cannot be started the pool goes on with those it
// has. The destructor waits for the workers; jobs not
// yet begun are dropped.
//
// A caller that must stay free to act at once (on a signal) says which jobs
// are long, which it then leaves to the workers where there are any, and
// what to look at while it waits: `whileWaiting` is called every few
// milliseconds of a wait, and what it throws ends the wait.
template <typename Job>
class OrderedPool {
 public:
  using Work = std::function<void(Job&)>;
  struct Waiting {
    std::function<bool(const Job&)> isLong;
    std::function<void()> whileWaiting;
  };

  OrderedPool(unsigned workers, Work work, Waiting waiting = {})
      : work_(std::move(work)), waiting_(std::move(waiting)), slots_(workers + kSpareSlots) {
    workers_.reserve(workers);
    try {
      for (unsigned i = 0; i < workers; ++i) {
        workers_.push_back(os::Calls().startThread([this] { Serve(); }));
      }
    } catch (const std::system_error&) {
      // No more threads to be had (a process limit, say): those started, or
      // the calling thread alone, do the work just the same.
    } catch (...) {
      Stop();
      throw;
    }
  }
  ~OrderedPool() { Stop(); }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // False when every job is submitted and not yet taken back: TakeNext()
  // must come first.
  bool CanFill() const { return pending_ < slots_.size(); }
  // True while a submitted job waits to be taken back.
  bool HasNext() const { return pending_ > 0; }

  // A job to fill; only when CanFill().
  Job& Fill() { return slots_[next_].job; }
  // Sends the job Fill() gave out to be worked on.
  void Submit() {
    {
      const std::lock_guard lock(mutex_);
      slots_[next_].state = State::kQueued;
      next_ = (next_ + 1) % slots_.size();
      ++pending_;
    }
    queued_.notify_one();
  }
  // The oldest submitted job, once worked on; only when HasNext(). Throws
  // what `work` threw on it, in its turn.
  Job& TakeNext() {
    Slot& slot = slots_[first_];
    std::unique_lock lock(mutex_);
    while (slot.state != State::kDone) {
      const std::size_t queued = NextQueued(!workers_.empty());
      if (queued < slots_.size()) {
        RunLocked(slots_[queued], lock);
      } else if (!waiting_.whileWaiting) {
        done_.wait(lock);
      } else {
        done_.wait_for(lock, kWaitStep);
        lock.unlock();
        waiting_.whileWaiting();
        lock.lock();
      }
    }
    slot.state = State::kFree;
    first_ = (first_ + 1) % slots_.size();
    --pending_;
    if (slot.failure) std::rethrow_exception(std::exchange(slot.failure, nullptr));
    return slot.job;
  }

 private:
  // Jobs in flight beyond one per worker: enough to keep every worker busy
  // while the calling thread fills and takes jobs, few enough to cost
  // little memory.
  static constexpr std::size_t kSpareSlots = 2;
  // How often a wait looks up, for a caller that asked to.
  static constexpr std::chrono::milliseconds kWaitStep{10};

  enum class State { kFree, kQueued, kWorking, kDone };
  struct Slot {
    Job job;
    State state = State::kFree;
    std::exception_ptr failure;  // what `work` threw, such as bad_alloc
  };

  // The oldest queued slot, or slots_.size() when none is; but for a long
  // job, where those are left to the workers.
  std::size_t NextQueued(bool shortOnly = false) const {
    for (std::size_t k = 0; k < pending_; ++k) {
      const std::size_t i = (first_ + k) % slots_.size();
      if (slots_[i].state == State::kQueued &&
          !(shortOnly && waiting_.isLong && waiting_.isLong(slots_[i].job))) {
        return i;
      }
    }
    return slots_.size();
  }

  // Works on `slot` with the lock let go; what `work` throws is kept for
  // TakeNext() to throw on the calling thread.
  void RunLocked(Slot& slot, std::unique_lock<os::Mutex>& lock) {
    slot.state = State::kWorking;
    lock.unlock();
    try {
      work_(slot.job);
    } catch (...) {
      slot.failure = std::current_exception();
    }
    lock.lock();
    slot.state = State::kDone;
  }

  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      queued_.wait(lock, [this] { return stopping_ || NextQueued() < slots_.size(); });
      if (stopping_) return;
      RunLocked(slots_[NextQueued()], lock);
      done_.notify_all();
    }
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  const Work work_;
  const Waiting waiting_;
  std::vector<Slot> slots_;
  std::size_t first_ = 0;    // the oldest submitted slot
  std::size_t next_ = 0;     // the slot Fill() gives out
  std::size_t pending_ = 0;  // slots submitted and not yet taken back
  os::Mutex mutex_;
  os::ConditionVariable queued_;
  os::ConditionVariable done_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace listtrim
