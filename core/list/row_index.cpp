#include "core/list/row_index.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/os/system_calls.h"

namespace listtrim {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kFirstBytes = std::size_t{64} << 10;

}  // namespace

RowIndex::~RowIndex() {
  if (data_) os::Calls().unmapPages(data_, bytes_);
}

void RowIndex::Grow(std::size_t size) {
  if (size <= size_) return;
  const std::size_t needed = size * sizeof(Entry);
  if (needed > bytes_) {
    std::size_t bytes = std::max({needed, 2 * bytes_, kFirstBytes});
    if (bytes >= kHugePage) bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Anonymous pages read as zero until written: every new entry is null.
    const os::Pages kind = bytes >= kHugePage ? os::Pages::kLarge : os::Pages::kSmall;
    const auto mapped = data_ ? os::Calls().remapPages(data_, bytes_, bytes, kind)
                              : os::Calls().mapPages(bytes, kind);
    if (!mapped) throw std::bad_alloc();
    data_ = static_cast<Entry*>(*mapped);
    bytes_ = bytes;
  }
  size_ = size;
}

void RowIndex::Swap(RowIndex& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(bytes_, other.bytes_);
}

}  // namespace listtrim
