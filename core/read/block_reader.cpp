#include "core/read/block_reader.h"

#include <algorithm>

#include "core/list/list_rules.h"
#include "core/os/bytes.h"

namespace listtrim {
namespace {

// The reads' size, and the least a block holds where the input goes on.
constexpr std::size_t kReadSize = std::size_t{256} << 10;
constexpr std::size_t kBlockSize = std::size_t{256} << 10;

// Where in [data + from, data + to) a 26 begins a line, or null.
const char* FindEnd(const char* data, std::size_t from, std::size_t to) {
  while (const char* found = os::FirstByte(data + from, to - from, kEndOfInput)) {
    const auto at = static_cast<std::size_t>(found - data);
    if (at == 0 || data[at - 1] == kLineFeed) return data + at;
    from = at + 1;
  }
  return nullptr;
}

}  // namespace

void BlockReader::Fill(LineBlock& block) {
  block.size = 0;
  if (ended_) return;
  std::size_t size = carry_.size();
  if (block.input.size() < size + kReadSize) block.input.resize(size + kReadSize);
  std::copy(carry_.begin(), carry_.end(), block.input.begin());
  std::size_t lineEnd = 0;  // just after the block's last LF
  for (;;) {
    if (block.input.size() < size + kReadSize) block.input.resize(2 * (size + kReadSize));
    std::size_t n = 0;
    try {
      n = source_.Read(block.input.data() + size, kReadSize);
    } catch (...) {
      failure_ = std::current_exception();
      ended_ = true;
      break;
    }
    if (n == 0) {
      ended_ = true;
      lineEnd = size;  // the last line needs no LF
      break;
    }
    bytesRead_ += n;
    const char* data = block.input.data();
    if (const char* stop = FindEnd(data, size, size + n)) {
      ended_ = true;
      size = lineEnd = static_cast<std::size_t>(stop - data);
      break;
    }
    if (const char* feed = os::LastByte(data + size, n, kLineFeed)) {
      lineEnd = static_cast<std::size_t>(feed - data) + 1;
    }
    size += n;
    if (lineEnd > 0 && size >= kBlockSize) break;
  }
  carry_.assign(block.input.begin() + static_cast<std::ptrdiff_t>(lineEnd),
                block.input.begin() + static_cast<std::ptrdiff_t>(size));
  block.size = lineEnd;
}

}  // namespace listtrim
