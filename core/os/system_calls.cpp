// The table in use and its accessors, for both systems.
#include "core/os/system_calls.h"

#include <cstdlib>

#include "core/os/side.h"

namespace listtrim::os {
namespace {

SystemCalls& Current() {
  static SystemCalls current = SidesOwnCalls();
  return current;
}

}  // namespace

const SystemCalls& Calls() { return Current(); }
const SystemCalls& OwnCalls() { return SidesOwnCalls(); }
SystemCalls& CallsForTesting() { return Current(); }
void RestoreSystemCalls() { Current() = SidesOwnCalls(); }

void RunAtExit(void (*handler)()) { static_cast<void>(std::atexit(handler)); }

}  // namespace listtrim::os
