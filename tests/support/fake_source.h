#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/failure/in_out_error.h"
#include "core/read/text_file.h"

namespace listtrim::testing_support {

// A list file as a load sees it, without a disk: hands out `text` (which the
// caller keeps alive) in reads of the sizes in `pieces`, taken in turn, never
// more than asked for, and 0 only at the end. Without pieces every read gives
// all it may. A read that would reach byte `failAt`, or start there, fails
// instead as a broken disk does, and so does every read after it.
class FakeSource final : public ByteSource {
 public:
  static constexpr std::size_t kNeverFails = static_cast<std::size_t>(-1);

  explicit FakeSource(std::string_view text, std::vector<std::size_t> pieces = {},
                      std::size_t failAt = kNeverFails)
      : text_(text), pieces_(std::move(pieces)), failAt_(failAt) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t piece =
        pieces_.empty() ? size : std::max<std::size_t>(pieces_[next_++ % pieces_.size()], 1);
    const std::size_t n = std::min({size, piece, text_.size() - offset_});
    if (offset_ >= failAt_ || offset_ + n > failAt_) throw EInOutError(io_code::kReadFault);
    if (n > 0) std::memcpy(buffer, text_.data() + offset_, n);
    offset_ += n;
    return n;
  }
  void Close() override { closed_ = true; }
  std::uint64_t Size() const override { return text_.size(); }

  bool Closed() const { return closed_; }
  // Bytes handed out so far.
  std::size_t Offset() const { return offset_; }

 private:
  std::string_view text_;
  std::vector<std::size_t> pieces_;
  std::size_t failAt_;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
  bool closed_ = false;
};

}  // namespace listtrim::testing_support
