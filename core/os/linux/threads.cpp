// Threads on Linux: helpers the system and a memory limit have room for.
#include <malloc.h>
#include <pthread.h>

#include <system_error>
#include <utility>

#include "core/os/linux/calls.h"

namespace listtrim::os::side {
namespace {

// What a helper's work needs beside its stack: the blocks it is given (a
// few of 256 KiB and the lines they become), and as much again for the jobs
// the calling thread keeps in flight, whatever the number of helpers.
constexpr std::uint64_t kThreadWorkRoom = std::uint64_t{8} << 20;

// The stack a new thread gets.
std::uint64_t ThreadStackSize() {
  constexpr std::uint64_t kUsual = std::uint64_t{8} << 20;
  pthread_attr_t attributes;
  if (::pthread_getattr_default_np(&attributes) != 0) return kUsual;
  std::size_t size = 0;
  const bool known = ::pthread_attr_getstacksize(&attributes, &size) == 0;
  ::pthread_attr_destroy(&attributes);
  return known && size > 0 ? size : kUsual;
}

}  // namespace

// Under a memory limit (ulimit -v), a helper whose stack left its work no
// room would make a run fail that fewer threads get through: there is none
// to give. Nor does a helper get an allocation arena of its own there, which
// would take 64 MiB of the address space at its first allocation: all
// threads share the first one.
std::thread StartThread(std::function<void()> body) {
  if (const auto left = AddressSpaceLeft()) {
    if (*left < ThreadStackSize() + kThreadWorkRoom) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                              "no room for another thread's stack");
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe): glibc's mallopt takes the allocator's lock.
    ::mallopt(M_ARENA_MAX, 1);
  }
  return std::thread(std::move(body));
}

unsigned Cores() { return std::thread::hardware_concurrency(); }

}  // namespace listtrim::os::side
