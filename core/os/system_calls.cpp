// The table of calls and its accessors, for both systems: every entry is
// the side's own (side.h), but the handler at exit, which both take from
// the C library.
#include "core/os/system_calls.h"

#include <cstdlib>

#include "core/os/side.h"

namespace listtrim::os {
namespace {

void RunAtExit(void (*handler)()) { static_cast<void>(std::atexit(handler)); }

constexpr SystemCalls kOwnCalls = {
    .open = &side::Open,
    .duplicate = &side::Duplicate,
    .close = &side::Close,
    .read = &side::Read,
    .write = &side::Write,
    .copy = &side::Copy,
    .sync = &side::Sync,
    .truncate = &side::Truncate,
    .reserve = &side::Reserve,
    .facts = &side::Facts,
    .factsOf = &side::FactsOf,
    .modes = &side::ModesOf,
    .position = &side::Position,
    .findTarget = &side::FindTarget,
    .targetFacts = &side::TargetFacts,
    .mayWrite = &side::MayWrite,
    .openStream = &side::OpenStream,
    .openToOverwrite = &side::OpenToOverwrite,
    .makeReplacement = &side::MakeReplacement,
    .replace = &side::Replace,
    .dropReplacement = &side::DropReplacement,
    .spareFile = &side::SpareFile,
    .atExit = &RunAtExit,
    .mapPages = &side::MapPages,
    .remapPages = &side::RemapPages,
    .unmapPages = &side::UnmapPages,
    .memoryLeft = &side::MemoryLeft,
    .startThread = &side::StartThread,
    .cores = &side::Cores,
};

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the table tests change.
SystemCalls current = kOwnCalls;

}  // namespace

const SystemCalls& Calls() { return current; }
const SystemCalls& OwnCalls() { return kOwnCalls; }
SystemCalls& CallsForTesting() { return current; }
void RestoreSystemCalls() { current = kOwnCalls; }

bool SystemError::Is(Condition condition) const {
  // The table's own codes, below zero, mean the same on every system.
  switch (condition) {
    case Condition::kStopped:
      return code == kStoppedBySignal;
    case Condition::kNoSuchPlace:
      return code == kNoSuchPlace;
    default:
      return code > 0 && side::Means(*this, condition);
  }
}

int SystemError::IoCode(int fallback) const {
  return code > 0 ? side::IoCodeOf(*this, fallback) : fallback;
}

}  // namespace listtrim::os
