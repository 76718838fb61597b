// Memory on Windows: reserved ranges, committed as far as they are used.
#include <algorithm>
#include <cstring>

#include "core/os/windows/calls.h"

namespace listtrim::os::side {
namespace {

// Memory. Address space is reserved in ranges of the system's allocation
// granularity and committed as far as it is used; pages read as zero until
// written. Pages that grow are committed in place while their range has room,
// else moved to a larger range. Large pages need a privilege no ordinary
// user has: every request gets the system's usual pages.
constexpr std::size_t kGranularity = std::size_t{64} << 10;
// Address space a growing range reserves at least: room for a few growths in
// place. It costs no memory until committed.
constexpr std::size_t kLeastGrowingRange = std::size_t{256} << 20;

std::size_t Granules(std::size_t size) {
  return (size + kGranularity - 1) / kGranularity * kGranularity;
}

void* ReserveAndCommit(std::size_t reserved, std::size_t committed) {
  void* pages = ::VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_READWRITE);
  if (pages == nullptr) return nullptr;
  if (::VirtualAlloc(pages, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    ::VirtualFree(pages, 0, MEM_RELEASE);
    return nullptr;
  }
  return pages;
}

}  // namespace

Result<void*> MapPages(std::size_t size, Pages /*kind*/) {
  void* pages = ReserveAndCommit(Granules(size), size);
  if (pages == nullptr) return LastError(Call::kMapPages);
  return pages;
}

Result<void*> RemapPages(void* pages, std::size_t size, std::size_t newSize, Pages /*kind*/) {
  if (newSize <= size) return pages;
  // The reserved rest of the range, right after what is committed.
  MEMORY_BASIC_INFORMATION rest{};
  const std::size_t committedEnd = (size + 4095) / 4096 * 4096;
  auto* after = static_cast<char*>(pages) + committedEnd;
  if (::VirtualQuery(after, &rest, sizeof rest) == sizeof rest && rest.AllocationBase == pages &&
      rest.State == MEM_RESERVE && committedEnd + rest.RegionSize >= newSize) {
    if (::VirtualAlloc(after, newSize - committedEnd, MEM_COMMIT, PAGE_READWRITE) != nullptr) {
      return pages;
    }
  }
  void* moved = ReserveAndCommit(std::max(Granules(newSize) * 2, kLeastGrowingRange), newSize);
  if (moved == nullptr) return LastError(Call::kRemapPages);
  std::memcpy(moved, pages, size);
  ::VirtualFree(pages, 0, MEM_RELEASE);
  return moved;
}

void UnmapPages(void* pages, std::size_t /*size*/) { ::VirtualFree(pages, 0, MEM_RELEASE); }

// What may still be committed: Windows gives no memory it cannot back.
std::uint64_t MemoryLeft() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (::GlobalMemoryStatusEx(&status) == 0) return kMemoryUnknown;
  return status.ullAvailPageFile;
}

}  // namespace listtrim::os::side
