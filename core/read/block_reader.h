#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "core/read/line_block.h"
#include "core/read/page_buffer.h"
#include "core/read/text_file.h"

namespace listtrim {

// Reads a list in blocks of whole lines, so that the lines can be split
// apart from the reading. A block holds the start of a line the last one
// ended with, then at least a block's worth of bytes (or fewer where the input
// ends) and at least one line end unless the input ends first. A byte 26
// where a line begins ends the input; nothing after it goes into a block,
// and nothing after it is read, unless the source asks to be read to its
// end (ByteSource::ReadToItsEnd), whose rest is then read and dropped, a
// failure there kept as any other.
//
// A line grows in pages of its own, without copies (PageBuffer), for as long
// as the system has memory for it and for a saved line as long: beyond that
// the read ends with std::bad_alloc as its failure, before the system would
// have to end the program.
class BlockReader {
 public:
  explicit BlockReader(ByteSource& source) : source_(source) {}

  // Fills `block` with the next lines. Once the input has ended, it does
  // nothing more; a read that fails ends it too, and is kept as Failure().
  // Where a MiB was read and no block is complete yet (a long line, or the
  // rest read after a 26), it returns with the block empty and the input not
  // ended, so that the caller may report progress and look for a stop before
  // it calls again.
  void Fill(LineBlock& block);
  bool Ended() const { return ended_; }
  std::uint64_t BytesRead() const { return bytesRead_; }
  // What the read that ended the input threw, if one did, and whether a line
  // had begun by then.
  std::exception_ptr Failure() const { return failure_; }
  bool InLine() const { return size_ > 0; }

 private:
  // Room in `held_` for `size` bytes, grown where the system has memory for
  // it; throws std::bad_alloc where not.
  void Room(std::size_t size);
  // Reads up to a read's size into `held_` at `at`: how many bytes, 0 where
  // the input ended there, at its end or by a failure kept as Failure().
  std::size_t ReadAt(std::size_t at);
  // Reads on after the text's end, dropping what comes.
  void ReadToTheEnd();

  ByteSource& source_;
  // The bytes read and not yet handed out: the lines of the block being
  // filled and the start of a line, `lineEnd_` being just after the last LF.
  PageBuffer held_;
  std::size_t size_ = 0;
  std::size_t lineEnd_ = 0;
  std::uint64_t bytesRead_ = 0;
  bool textEnded_ = false;  // a 26 ended the text; the rest is read to the end
  bool ended_ = false;
  std::exception_ptr failure_;
};

}  // namespace listtrim
