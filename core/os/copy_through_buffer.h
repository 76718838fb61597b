#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/os/system_calls.h"

namespace listtrim::os {

// A copy of up to `size` bytes from one file at `fromOffset` to another at
// `toOffset` through a buffer, for a system or a file system that copies no
// ranges itself. `readAt(buffer, size, offset)` and `writeAt(bytes, size,
// offset)` are the side's own reads and writes at an offset, each answering
// with a Result<std::size_t>. Gives how many bytes were copied, fewer only
// where the source ends, or the first error.
template <typename ReadAt, typename WriteAt>
Result<std::size_t> CopyThroughBuffer(std::uint64_t fromOffset, std::uint64_t toOffset,
                                      std::size_t size, ReadAt readAt, WriteAt writeAt) {
  constexpr std::size_t kBufferSize = std::size_t{1} << 20;
  std::vector<char> buffer(std::min(size, kBufferSize));
  std::size_t copied = 0;
  while (copied < size) {
    const auto got =
        readAt(buffer.data(), std::min(size - copied, buffer.size()), fromOffset + copied);
    if (!got) return got.Error();
    if (*got == 0) break;
    for (std::size_t done = 0; done < *got;) {
      const auto put = writeAt(buffer.data() + done, *got - done, toOffset + copied + done);
      if (!put) return put.Error();
      done += *put;
    }
    copied += *got;
  }
  return copied;
}

}  // namespace listtrim::os
