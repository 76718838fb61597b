// The Windows side's table: every entry filled by the file of its idea.
#include "core/os/side.h"
#include "core/os/windows/calls.h"

namespace listtrim::os {
namespace {

constexpr SystemCalls kOwnCalls = {
    .open = &windows_side::Open,
    .duplicate = &windows_side::Duplicate,
    .close = &windows_side::Close,
    .read = &windows_side::Read,
    .write = &windows_side::Write,
    .copy = &windows_side::Copy,
    .sync = &windows_side::Sync,
    .truncate = &windows_side::Truncate,
    .reserve = &windows_side::Reserve,
    .facts = &windows_side::Facts,
    .factsOf = &windows_side::FactsOf,
    .modes = &windows_side::ModesOf,
    .position = &windows_side::Position,
    .findTarget = &windows_side::FindTarget,
    .targetFacts = &windows_side::TargetFacts,
    .mayWrite = &windows_side::MayWrite,
    .openStream = &windows_side::OpenStream,
    .openToOverwrite = &windows_side::OpenToOverwrite,
    .makeReplacement = &windows_side::MakeReplacement,
    .replace = &windows_side::Replace,
    .dropReplacement = &windows_side::DropReplacement,
    .spareFile = &windows_side::SpareFile,
    .atExit = &RunAtExit,
    .mapPages = &windows_side::MapPages,
    .remapPages = &windows_side::RemapPages,
    .unmapPages = &windows_side::UnmapPages,
    .memoryLeft = &windows_side::MemoryLeft,
    .startThread = &windows_side::StartThread,
    .cores = &windows_side::Cores,
};

}  // namespace

const SystemCalls& SidesOwnCalls() { return kOwnCalls; }

}  // namespace listtrim::os
