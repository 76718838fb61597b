#include "core/read/block_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "core/list/list_rules.h"
#include "core/os/system_calls.h"

namespace listtrim {
namespace {

// The reads' size, and the least a block holds where the input goes on.
constexpr std::size_t kReadSize = std::size_t{256} << 10;
constexpr std::size_t kBlockSize = std::size_t{256} << 10;
// What one Fill() reads at most while no block is complete.
constexpr std::size_t kReadPerFill = std::size_t{1} << 20;
// A buffer larger than this, grown for a long line, goes back to the system
// once its line is handed out; smaller ones serve block after block.
constexpr std::size_t kKeptCapacity = std::size_t{4} << 20;
// Up to this size a line grows without asking the system for its memory.
constexpr std::size_t kUncheckedSize = std::size_t{64} << 20;

}  // namespace

void BlockReader::Room(std::size_t size) {
  const std::size_t capacity = held_.Capacity();
  if (size <= capacity) return;
  const std::size_t grown = std::max(size, capacity + capacity / 8);
  // The line may yet fill all that is added, and then becomes a saved line
  // about as long: both must fit in what the system has left.
  if (grown > kUncheckedSize) {
    const std::uint64_t left = os::Calls().memoryLeft();
    if (left != os::kMemoryUnknown && std::uint64_t{2} * grown - size_ > left) {
      throw std::bad_alloc();
    }
  }
  held_.Reserve(grown);
}

void BlockReader::Fill(LineBlock& block) {
  block.size = 0;
  if (ended_) return;
  if (textEnded_) {
    ReadToTheEnd();
    return;
  }
  for (std::size_t read = 0;;) {
    const std::size_t n = ReadAt(size_);
    if (n == 0) {
      if (!failure_) lineEnd_ = size_;  // the last line needs no LF
      break;
    }
    const std::string_view bytes(held_.data(), size_ + n);
    if (const std::size_t stop = TextEnd(bytes, size_); stop < bytes.size()) {
      size_ = lineEnd_ = stop;
      textEnded_ = source_.ReadToItsEnd();
      ended_ = !textEnded_;
      break;
    }
    lineEnd_ = std::max(lineEnd_, WholeLinesEnd(bytes, size_));
    size_ += n;
    if (lineEnd_ > 0 && size_ >= kBlockSize) break;
    read += n;
    if (read >= kReadPerFill) return;
  }

  // The lines go out in the buffer they were read into; the block's own
  // buffer takes the start of a line that follows them.
  const std::size_t rest = size_ - lineEnd_;
  PageBuffer& next = block.input;
  if (!ended_) {
    try {
      if (next.Capacity() > kKeptCapacity) next = PageBuffer();
      next.Reserve(rest + kReadSize);
    } catch (...) {
      failure_ = std::current_exception();
      ended_ = true;
    }
  }
  std::swap(held_, next);
  block.size = lineEnd_;
  // Once the input has ended, the rest is only told of (InLine()).
  if (!ended_ && rest > 0) std::memcpy(held_.data(), block.input.data() + lineEnd_, rest);
  size_ = rest;
  lineEnd_ = 0;
}

std::size_t BlockReader::ReadAt(std::size_t at) {
  try {
    Room(at + kReadSize);
    const std::size_t n = source_.Read(held_.data() + at, kReadSize);
    bytesRead_ += n;
    ended_ = n == 0;
    return n;
  } catch (...) {
    failure_ = std::current_exception();
    ended_ = true;
    return 0;
  }
}

void BlockReader::ReadToTheEnd() {
  for (std::size_t read = 0; read < kReadPerFill;) {
    const std::size_t n = ReadAt(0);
    if (n == 0) return;
    read += n;
  }
}

}  // namespace listtrim
