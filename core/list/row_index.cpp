#include "core/list/row_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace listtrim {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kFirstBytes = std::size_t{64} << 10;

}  // namespace

RowIndex::~RowIndex() {
  if (data_) ::munmap(data_, bytes_);
}

void RowIndex::Grow(std::size_t size) {
  if (size <= size_) return;
  const std::size_t needed = size * sizeof(Entry);
  if (needed > bytes_) {
    std::size_t bytes = std::max({needed, 2 * bytes_, kFirstBytes});
    if (bytes >= kHugePage) bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Anonymous pages read as zero until written: every new entry is null.
    void* p =
        data_ ? ::mremap(data_, bytes_, bytes, MREMAP_MAYMOVE)
              : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    if (bytes >= kHugePage) ::madvise(p, bytes, MADV_HUGEPAGE);
    data_ = static_cast<Entry*>(p);
    bytes_ = bytes;
  }
  size_ = size;
}

}  // namespace listtrim
