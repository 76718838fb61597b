#include "core/read/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/few_threads.h"

namespace listtrim {
namespace {

using testing_support::StartFewThreads;
using testing_support::threadStartsLeft;

struct Job {
  int number = 0;
  int result = 0;
};

struct Case {
  unsigned workers;
  int starts;  // threads that can be started; -1: all
  int jobs;
  int failing;   // the job whose work throws; -1: none
  bool takeAll;  // else the pool goes with the jobs still queued
};

std::string Describe(const Case& c) {
  return std::to_string(c.workers) + " workers, " + std::to_string(c.starts) + " starts, " +
         std::to_string(c.jobs) + " jobs, failing " + std::to_string(c.failing) +
         (c.takeAll ? "" : ", dropped");
}

// The results in the order they are taken: a job's number times 3 plus 1, or
// the failure's text.
std::vector<std::string> RunJobs(const Case& c, std::atomic<int>& worked) {
  threadStartsLeft = c.starts;
  const testing_support::ScopedCalls calls;
  calls->startThread = StartFewThreads;
  OrderedPool<Job> pool(c.workers, [&](Job& job) {
    ++worked;
    volatile int spin = 0;
    for (int i = 0; i < 2000 * (job.number % 5); ++i) spin = spin + 1;
    if (job.number == c.failing) throw std::runtime_error("job " + std::to_string(job.number));
    job.result = job.number * 3 + 1;
  });
  std::vector<std::string> taken;
  const auto take = [&] {
    try {
      taken.push_back(std::to_string(pool.TakeNext().result));
    } catch (const std::runtime_error& failure) {
      taken.emplace_back(failure.what());
    }
  };
  for (int i = 0; i < c.jobs; ++i) {
    if (!pool.CanFill()) take();
    Job& job = pool.Fill();
    job.number = i;
    job.result = -1;  // a job handed back unworked would show this
    pool.Submit();
  }
  while (c.takeAll && pool.HasNext()) take();
  return taken;
}

// Worker counts, helpers that start, job counts and which job fails (-1: none).
std::vector<Case> AllCases() {
  // Workers, and helpers that start (-1: all of them).
  const std::pair<unsigned, int> pools[] = {{0, -1}, {1, -1}, {1, 0}, {2, -1}, {2, 0},
                                            {2, 1},  {3, -1}, {3, 0}, {3, 1}};
  std::vector<Case> table;
  for (const auto& [workers, starts] : pools) {
    for (const int jobs : {0, 1, 2, 5, 40}) {
      for (const int failing : {-1, 0, jobs / 2, jobs - 1}) {
        if (failing >= jobs) continue;
        for (const bool takeAll : {true, false})
          table.push_back({workers, starts, jobs, failing, takeAll});
      }
    }
  }
  return table;
}

TEST(OrderedPool, HandsJobsBackInOrderWithAFailureAtItsJob) {
  for (const Case& c : AllCases()) {
    SCOPED_TRACE(Describe(c));
    std::vector<std::string> expected;
    expected.reserve(static_cast<std::size_t>(c.jobs));
    for (int i = 0; i < c.jobs; ++i) {
      expected.push_back(i == c.failing ? "job " + std::to_string(i) : std::to_string(i * 3 + 1));
    }
    std::atomic<int> worked{0};
    const std::vector<std::string> taken = RunJobs(c, worked);
    if (c.takeAll) {
      EXPECT_EQ(taken, expected);
      EXPECT_EQ(worked.load(), c.jobs) << "each job is worked on once";
    } else {
      // Taken only to make room; the rest went with the pool, worked or not.
      ASSERT_LE(taken.size(), expected.size());
      EXPECT_EQ(taken, std::vector<std::string>(
                           expected.begin(), expected.begin() + static_cast<long>(taken.size())));
      EXPECT_LE(worked.load(), c.jobs);
    }
  }
}

// A caller that says which jobs are long leaves them to the workers, and
// looks up every few milliseconds of a wait: what it looks at ends the wait
// by throwing, while the worker is still at its job. Without workers it does
// the long jobs itself.
TEST(OrderedPool, LeavesLongJobsToTheWorkersAndLooksUpWhileItWaits) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> workedByCaller{false};
  std::atomic<int> looks{0};
  {
    OrderedPool<Job> pool(1,
                          [&](Job& job) {
                            if (std::this_thread::get_id() == caller) workedByCaller = true;
                            std::unique_lock lock(mutex);
                            // Bounded, so that a caller that took it fails the test, not hangs it.
                            released.wait_for(lock, std::chrono::seconds(5),
                                              [&] { return release || job.number > 0; });
                            job.result = job.number * 3 + 1;
                          },
                          {[](const Job&) { return true; },
                           [&] {
                             if (++looks == 3) throw std::runtime_error("stop");
                           }});
    for (int i = 0; i < 2; ++i) {
      pool.Fill().number = i;
      pool.Submit();
    }
    // The worker waits at job 0; job 1 is long, so the caller leaves it.
    EXPECT_THROW(static_cast<void>(pool.TakeNext()), std::runtime_error);
    EXPECT_EQ(looks.load(), 3);
    {
      const std::lock_guard lock(mutex);
      release = true;
    }
    released.notify_all();
  }
  EXPECT_FALSE(workedByCaller.load());

  const testing_support::ScopedCalls calls;
  threadStartsLeft = 0;
  calls->startThread = StartFewThreads;
  OrderedPool<Job> alone(1, [](Job& job) { job.result = job.number * 3 + 1; },
                         {[](const Job&) { return true; }, [] {}});
  alone.Fill().number = 4;
  alone.Submit();
  EXPECT_EQ(alone.TakeNext().result, 13);
}

}  // namespace
}  // namespace listtrim
