// The lock and the condition variable on Windows: the slim ones, which wait
// in the kernel only where a thread must.
#include "core/os/lock.h"

#include <windows.h>

namespace listtrim::os {

// Both are a pointer's size and need no end; all bits zero is their start.
static_assert(sizeof(SRWLOCK) == sizeof(void*));
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*));

namespace {

PSRWLOCK SlimLock(void*& state) { return reinterpret_cast<PSRWLOCK>(&state); }
PCONDITION_VARIABLE Condition(void*& state) {
  return reinterpret_cast<PCONDITION_VARIABLE>(&state);
}

}  // namespace

void Mutex::lock() { ::AcquireSRWLockExclusive(SlimLock(state_)); }

void Mutex::unlock() { ::ReleaseSRWLockExclusive(SlimLock(state_)); }

void ConditionVariable::wait(std::unique_lock<Mutex>& lock) {
  // Woken at times without a notify, as std::condition_variable may be: the
  // caller checks what it waits for.
  ::SleepConditionVariableSRW(Condition(state_), SlimLock(lock.mutex()->state_), INFINITE, 0);
}

bool ConditionVariable::WaitMilliseconds(std::unique_lock<Mutex>& lock,
                                         unsigned long milliseconds) {
  return ::SleepConditionVariableSRW(Condition(state_), SlimLock(lock.mutex()->state_),
                                     milliseconds, 0) != 0 ||
         ::GetLastError() != ERROR_TIMEOUT;
}

void ConditionVariable::notify_one() { ::WakeConditionVariable(Condition(state_)); }

void ConditionVariable::notify_all() { ::WakeAllConditionVariable(Condition(state_)); }

}  // namespace listtrim::os
