#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_file.h"

namespace listtrim::fuzz {

// Hands out a text in pieces of the given sizes, in turn, as a file or a pipe
// might: never more than asked for, never more than the next piece, and 0
// only at the end.
class ChunkedSource final : public ByteSource {
 public:
  ChunkedSource(std::string_view text, std::vector<std::size_t> pieces)
      : text_(text), pieces_(std::move(pieces)) {
    if (pieces_.empty()) pieces_.push_back(text_.size() + 1);
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t piece = std::max<std::size_t>(pieces_[next_++ % pieces_.size()], 1);
    const std::size_t n = std::min({size, piece, text_.size() - offset_});
    if (n > 0) std::memcpy(buffer, text_.data() + offset_, n);
    offset_ += n;
    return n;
  }
  void Close() override { closed_ = true; }
  std::uint64_t Size() const override { return text_.size(); }

  bool Closed() const { return closed_; }

 private:
  std::string_view text_;
  std::vector<std::size_t> pieces_;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
  bool closed_ = false;
};

}  // namespace listtrim::fuzz
