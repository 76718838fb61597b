#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include "core/read/line_block.h"
#include "core/read/text_file.h"

namespace listtrim {

// Reads a list in blocks of whole lines, so that the lines can be split
// apart from the reading. A block holds the start of a line the last one
// ended with, then at least a block's worth of bytes (or fewer where the input
// ends) and at least one line end unless the input ends first. A byte 26
// where a line begins ends the input; nothing after it goes into a block.
class BlockReader {
 public:
  explicit BlockReader(ByteSource& source) : source_(source) {}

  // Fills `block` with the next lines. Once the input has ended, it does
  // nothing more; a read that fails ends it too, and is kept as Failure().
  void Fill(LineBlock& block);
  bool Ended() const { return ended_; }
  std::uint64_t BytesRead() const { return bytesRead_; }
  // What the read that ended the input threw, if one did, and whether a line
  // had begun by then.
  std::exception_ptr Failure() const { return failure_; }
  bool InLine() const { return !carry_.empty(); }

 private:
  ByteSource& source_;
  std::vector<char> carry_;  // the start of a line the next block begins with
  std::uint64_t bytesRead_ = 0;
  bool ended_ = false;
  std::exception_ptr failure_;
};

}  // namespace listtrim
