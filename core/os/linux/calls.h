#pragma once

// What the Linux side's files share: the ways of making a call, and a few
// helpers. Only os/linux/ includes this; the entries it fills are in
// side.h.

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/os/save_signals.h"
#include "core/os/side.h"
#include "core/os/system_calls.h"

namespace listtrim::os::side {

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

// A folder by its name, for the calls relative to it: one that may be
// searched but not listed is opened too (names.cpp).
Result<Handle> OpenFolder(const std::string& name, Call call);

// The bytes of address space this process may still map under its limit
// (ulimit -v); none when there is no limit (memory.cpp).
std::optional<std::uint64_t> AddressSpaceLeft();

}  // namespace listtrim::os::side
