#pragma once

// The Linux side's entries of the table, by the file that fills them, and
// the ways of making a call that they share. Only os/linux/ includes this.

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/os/save_signals.h"
#include "core/os/system_calls.h"

namespace listtrim::os::linux_side {

inline int Fd(Handle handle) { return static_cast<int>(handle.Value()); }
inline Handle HandleOf(int fd) { return Handle(fd); }

// Whether a call interrupted by a signal gives up: only one that may wait
// without end, and only for a signal that ends a save.
enum class Wait : std::uint8_t { kShort, kEndless };

// Makes `attempt` (a call answering -1 and errno on failure) again while a
// signal interrupts it.
template <typename Attempt>
auto Retried(Call call, Wait wait, Attempt attempt) -> Result<decltype(attempt())> {
  for (;;) {
    const auto value = attempt();
    if (value != -1) return value;
    if (errno != EINTR) return SystemError{call, errno};
    if (wait == Wait::kEndless && SaveSignalCaught() != 0) {
      return SystemError{call, SystemError::kStoppedBySignal};
    }
  }
}

template <typename Attempt>
Result<> Succeeded(Call call, Wait wait, Attempt attempt) {
  const auto result = Retried(call, wait, attempt);
  if (!result) return result.Error();
  return Done{};
}

template <typename Attempt>
Result<std::size_t> Bytes(Call call, Wait wait, Attempt attempt) {
  const auto result = Retried(call, wait, attempt);
  if (!result) return result.Error();
  return static_cast<std::size_t>(*result);
}

template <typename Attempt>
Result<Handle> Opened(Call call, Wait wait, Attempt attempt) {
  const auto fd = Retried(call, wait, attempt);
  if (!fd) return fd.Error();
  return HandleOf(*fd);
}

// Drops O_NONBLOCK, which an open that must not wait set.
void Blocking(int fd);
// The facts of a file as stat() gives them.
FileFacts FactsOfStat(const struct stat& info);

// files.cpp: files read and written by their handles.
Result<Handle> Open(const char* name, OpenFor what);
Result<Handle> Duplicate(Handle handle);
Result<> Close(Handle handle);
Result<std::size_t> Read(Handle handle, char* buffer, std::size_t size);
Result<std::size_t> Write(Handle handle, const char* bytes, std::size_t size);
Result<std::size_t> Copy(Handle from, std::uint64_t fromOffset, Handle to, std::uint64_t toOffset,
                         std::size_t size);
Result<> Sync(Handle handle);
Result<> Truncate(Handle handle, std::uint64_t length);
Result<> Reserve(Handle handle, std::uint64_t length);
Result<FileFacts> Facts(Handle handle);
Result<FileFacts> FactsOf(const char* name);
Result<Modes> ModesOf(Handle handle);
Result<std::uint64_t> Position(Handle handle);

// names.cpp: where a name leads.
Result<Target> FindTarget(const char* name);
// A folder by its name, for the calls relative to it: one that may be
// searched but not listed is opened too.
Result<Handle> OpenFolder(const std::string& name, Call call);

// targets.cpp: a save's target, its replacement and spare files.
Result<FileFacts> TargetFacts(const Target& target);
bool MayWrite(const Target& target);
Result<Handle> OpenStream(const Target& target);
Result<Handle> OpenToOverwrite(const Target& target);
Result<Replacement> MakeReplacement(const Target& target, bool exists);
Result<> Replace(Replacement& replacement, const Target& target, bool exists);
void DropReplacement(Replacement& replacement, const Target& target);
Result<Handle> SpareFile(const Target& target, int place);

// memory.cpp: pages, and what is left of memory.
Result<void*> MapPages(std::size_t size, Pages kind);
Result<void*> RemapPages(void* pages, std::size_t size, std::size_t newSize, Pages kind);
void UnmapPages(void* pages, std::size_t size);
std::uint64_t MemoryLeft();
// The bytes of address space this process may still map under its limit
// (ulimit -v); none when there is no limit.
std::optional<std::uint64_t> AddressSpaceLeft();

// threads.cpp.
std::thread StartThread(std::function<void()> body);
unsigned Cores();

}  // namespace listtrim::os::linux_side
