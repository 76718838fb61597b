#include "core/read/page_buffer.h"

#include <new>
#include <utility>

#include "core/os/system_calls.h"

namespace listtrim {
namespace {

constexpr std::size_t kPage = 4096;

}  // namespace

PageBuffer::~PageBuffer() {
  if (data_) os::Calls().unmapPages(data_, capacity_);
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

void PageBuffer::Reserve(std::size_t size) {
  if (size <= capacity_) return;
  const std::size_t capacity = (size + kPage - 1) / kPage * kPage;
  const auto mapped = data_ ? os::Calls().remapPages(data_, capacity_, capacity, os::Pages::kSmall)
                            : os::Calls().mapPages(capacity, os::Pages::kSmall);
  if (!mapped) throw std::bad_alloc();
  data_ = static_cast<char*>(*mapped);
  capacity_ = capacity;
}

}  // namespace listtrim
