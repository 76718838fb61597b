// Memory on Linux: anonymous pages, and what the system has left.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/os/linux/calls.h"

namespace listtrim::os::side {
namespace {

// Transparent huge pages, where the system has them on request.
void* Sized(void* pages, std::size_t size, Pages kind) {
  if (kind == Pages::kLarge) static_cast<void>(::madvise(pages, size, MADV_HUGEPAGE));
  return pages;
}

}  // namespace

Result<void*> MapPages(std::size_t size, Pages kind) {
  void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return SystemError{Call::kMapPages, errno};
  return Sized(pages, size, kind);
}

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer sees no mremap: pages it moved away would keep what it knew
// of them for a new mapping there. Under it, pages move by a copy it sees.
Result<void*> RemapPages(void* pages, std::size_t size, std::size_t newSize, Pages kind) {
  const auto moved = MapPages(newSize, kind);
  if (!moved) return SystemError{Call::kRemapPages, moved.Error().code};
  std::memcpy(*moved, pages, std::min(size, newSize));
  ::munmap(pages, size);
  return *moved;
}
#else
Result<void*> RemapPages(void* pages, std::size_t size, std::size_t newSize, Pages kind) {
  void* moved = ::mremap(pages, size, newSize, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return SystemError{Call::kRemapPages, errno};
  return Sized(moved, newSize, kind);
}
#endif

void UnmapPages(void* pages, std::size_t size) { ::munmap(pages, size); }

std::optional<std::uint64_t> AddressSpaceLeft() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  // The first number of statm: the pages mapped now.
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<char, 128> text{};
  const ssize_t length = ::read(fd, text.data(), text.size() - 1);
  ::close(fd);
  std::uint64_t pages = 0;
  if (length <= 0 || std::from_chars(text.data(), text.data() + length, pages).ec != std::errc()) {
    return std::nullopt;
  }
  const std::uint64_t mapped = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

// The system's MemAvailable (what it can give without swapping out what is
// in use), the less of it where the address space left under a limit is
// less.
std::uint64_t MemoryLeft() {
  std::uint64_t left = kMemoryUnknown;
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::array<char, 4096> text{};
    const ssize_t length = ::read(fd, text.data(), text.size() - 1);
    ::close(fd);
    const std::string_view info(text.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    constexpr std::string_view kKey = "MemAvailable:";
    if (const std::size_t at = info.find(kKey); at != std::string_view::npos) {
      const char* p = info.data() + at + kKey.size();
      const char* end = info.data() + info.size();
      while (p < end && *p == ' ') ++p;
      std::uint64_t kib = 0;
      if (std::from_chars(p, end, kib).ec == std::errc()) left = kib << 10;
    }
  }
  if (const auto space = AddressSpaceLeft()) left = std::min(left, *space);
  return left;
}

}  // namespace listtrim::os::side
