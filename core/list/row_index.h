#pragma once

#include <cstddef>
#include <cstdint>

namespace listtrim {

// The grid's row table: one record pointer per row, null for a row without
// text. It lives in a mapping of its own that grows in place or is moved by
// the kernel without copying, and whose fresh entries are null without being
// written, so ten million rows cost neither a copy of the table at each
// doubling nor a fault per small page.
class RowIndex {
 public:
  using Entry = const std::uint8_t*;

  RowIndex() = default;
  ~RowIndex();
  RowIndex(const RowIndex&) = delete;
  RowIndex& operator=(const RowIndex&) = delete;

  std::size_t size() const { return size_; }
  Entry& operator[](std::size_t i) { return data_[i]; }
  Entry operator[](std::size_t i) const { return data_[i]; }
  Entry* begin() { return data_; }
  Entry* end() { return data_ + size_; }

  // Makes the table `size` entries long, the new ones null. It never shrinks.
  void Grow(std::size_t size);
  // Trades tables with `other`.
  void Swap(RowIndex& other) noexcept;

 private:
  Entry* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t bytes_ = 0;  // mapped
};

}  // namespace listtrim
