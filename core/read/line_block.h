#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/list/list_rules.h"
#include "core/read/page_buffer.h"

namespace listtrim {

// A block of whole lines of a list and, once split, the row record of each.
struct LineBlock {
  // Lines, each ended by LF, the last one maybe not (at the end of the
  // input), in the first `size` bytes of `input`.
  PageBuffer input;
  std::size_t size = 0;
  // After splitting: the lines' row records one after another, and where
  // each one's end table is.
  std::vector<std::uint8_t> records;
  std::vector<std::size_t> tables;
};

// Calls `take(line)` for each line of a block in order, the line as the load
// reads it (see ForEachLine in list_rules.h), in the block's own bytes, so
// that a long line costs no copy.
template <typename Take>
void ForEachLine(LineBlock& block, Take&& take) {
  ForEachLine(block.input.data(), block.input.data() + block.size, take);
}

// Makes the row record of the first `kept` fields of every line of a block
// (lines as the load reads them: without LF, every CR dropped), as
// SplitFields splits them.
void SplitBlock(LineBlock& block, char separator, std::size_t kept);

}  // namespace listtrim
