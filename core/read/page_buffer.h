#pragma once

#include <cstddef>

namespace listtrim {

// Bytes in pages of their own, taken from the system untouched: a buffer
// grows in place or is moved by the kernel without a copy, and a page costs
// memory only once written. So a buffer that grows to hold one long line
// costs about that line, not twice it at each doubling nor a copy of it.
class PageBuffer {
 public:
  PageBuffer() = default;
  ~PageBuffer();
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t Capacity() const { return capacity_; }

  // Room for at least `size` bytes, those held kept. Throws std::bad_alloc
  // where the system has no more.
  void Reserve(std::size_t size);

 private:
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace listtrim
