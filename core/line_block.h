#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace listtrim {

// A block of whole lines of a list and, once split, the row record of each.
struct LineBlock {
  // Lines, each ended by LF, the last one maybe not (at the end of the
  // input), in the first `size` bytes of `input`.
  std::vector<char> input;
  std::size_t size = 0;
  // After splitting: the lines' row records one after another, and where
  // each one's end table is.
  std::vector<std::uint8_t> records;
  std::vector<std::size_t> tables;
};

// Makes the row record of the first `kept` fields of every line of a block
// (lines as the load reads them: without LF, every CR dropped), as
// SplitFields splits them.
void SplitBlock(LineBlock& block, char separator, std::size_t kept);

}  // namespace listtrim
