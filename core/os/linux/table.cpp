// The Linux side's table: every entry filled by the file of its idea.
#include "core/os/linux/calls.h"
#include "core/os/side.h"

namespace listtrim::os {
namespace {

constexpr SystemCalls kOwnCalls = {
    .open = &linux_side::Open,
    .duplicate = &linux_side::Duplicate,
    .close = &linux_side::Close,
    .read = &linux_side::Read,
    .write = &linux_side::Write,
    .copy = &linux_side::Copy,
    .sync = &linux_side::Sync,
    .truncate = &linux_side::Truncate,
    .reserve = &linux_side::Reserve,
    .facts = &linux_side::Facts,
    .factsOf = &linux_side::FactsOf,
    .modes = &linux_side::ModesOf,
    .position = &linux_side::Position,
    .findTarget = &linux_side::FindTarget,
    .targetFacts = &linux_side::TargetFacts,
    .mayWrite = &linux_side::MayWrite,
    .openStream = &linux_side::OpenStream,
    .openToOverwrite = &linux_side::OpenToOverwrite,
    .makeReplacement = &linux_side::MakeReplacement,
    .replace = &linux_side::Replace,
    .dropReplacement = &linux_side::DropReplacement,
    .spareFile = &linux_side::SpareFile,
    .atExit = &RunAtExit,
    .mapPages = &linux_side::MapPages,
    .remapPages = &linux_side::RemapPages,
    .unmapPages = &linux_side::UnmapPages,
    .memoryLeft = &linux_side::MemoryLeft,
    .startThread = &linux_side::StartThread,
    .cores = &linux_side::Cores,
};

}  // namespace

const SystemCalls& SidesOwnCalls() { return kOwnCalls; }

}  // namespace listtrim::os
