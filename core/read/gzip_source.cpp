#include "core/read/gzip_source.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

#include "core/failure/in_out_error.h"
#include "core/read/read_ahead.h"

namespace listtrim {
namespace {

// The source's reads: as large as the block reader's, so that a plain list
// is read in the same pieces as without this layer.
constexpr std::size_t kReadSize = std::size_t{256} << 10;

// The first bytes of every member: gzip's magic and its one method, deflate.
constexpr char kGzipMagic[kGzipMagicBytes] = {'\x1f', '\x8b', '\x08'};
// Then its flags, of which these three bits no gzip file has.
constexpr unsigned char kReservedFlags = 0xe0;
// How many first bytes tell whether a member begins: the magic, the method
// and the flags.
constexpr std::size_t kMemberStart = kGzipMagicBytes + 1;

// ISA-L's inflate, one member at a time: its header read with a header
// record of ours that lasts from one call to the next (ISA-L's own reading of
// it within isal_inflate() starts that record afresh at each call, and loses
// which fields follow where a header comes in pieces), then its deflate data
// with the check sum and length of its trailer, which ISA-L verifies.
struct Inflater {
  Inflater() {
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP_NO_HDR_VER;
  }

  // A member begins at the next byte.
  void Begin() {
    isal_inflate_reset(&state);
    isal_gzip_header_init(&header);
    inMember = true;
    inHeader = true;
  }

  // Inflates what it can of `in` into `out`, as far as the member's end;
  // how many bytes of each it took and gave.
  std::pair<std::size_t, std::size_t> Take(const char* in, std::size_t inSize, char* out,
                                           std::size_t outSize) {
    state.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(in));
    state.avail_in = static_cast<std::uint32_t>(std::min<std::size_t>(inSize, UINT32_MAX));
    state.next_out = reinterpret_cast<std::uint8_t*>(out);
    state.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(outSize, UINT32_MAX));
    const std::uint32_t inRoom = state.avail_in;
    const std::uint32_t outRoom = state.avail_out;
    int result = ISAL_DECOMP_OK;
    if (inHeader) {
      result = isal_read_gzip_header(&state, &header);
      // What is left of the header waits for more input.
      inHeader = result == ISAL_END_INPUT;
      if (inHeader) result = ISAL_DECOMP_OK;
    }
    if (!inHeader && result == ISAL_DECOMP_OK) result = isal_inflate(&state);
    if (result < 0) {
      // A damaged block, a code that means nothing, a distance back past the
      // start, a wrong check sum or length, in the header or the trailer.
      damaged = true;
    } else if (!inHeader && state.block_state == ISAL_BLOCK_FINISH) {
      inMember = false;
    }
    return {inRoom - state.avail_in, outRoom - state.avail_out};
  }

  // Whether a member cut short in its trailer has the trailer's check sum
  // whole, and wrong: then it is damaged, not only cut short. ISA-L holds the
  // trailer's bytes so far at the front of its input buffer.
  bool CheckSumWrong() const {
    if (inHeader || state.block_state != ISAL_CHECKSUM_CHECK || state.tmp_in_size < 4) {
      return false;
    }
    std::uint32_t crc = 0;
    for (int i = 3; i >= 0; --i) crc = crc << 8 | state.tmp_in_buffer[i];
    return crc != state.crc;
  }

  inflate_state state{};
  isal_gzip_header header{};
  bool inMember = false;  // a member has begun and not yet ended
  bool inHeader = false;  // and its header is not yet read whole
  bool damaged = false;   // a member did not inflate, or bytes after one begin none
};

// The text of a gzip file, member after member, inflated on the calling
// thread.
class GzipMembers final : public ByteSource {
 public:
  // `first`: the source's first bytes, which were read already.
  GzipMembers(ByteSource& source, std::string_view first)
      : source_(source), input_(std::max(kReadSize, first.size())) {
    std::memcpy(input_.data(), first.data(), first.size());
    to_ = read_ = first.size();
  }

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close() override { source_.Close(); }
  // The source's bytes used so far.
  std::uint64_t SizeDone(std::uint64_t /*given*/) const override { return read_ - (to_ - from_); }

 private:
  // Reads more of the source into `input_`; false at its end.
  bool Refill();
  // Whether the input from `from_` on begins as a member does, reading more
  // where it holds fewer bytes than the magic; at the source's end, whether
  // the bytes left begin as one.
  bool MemberBegins();
  // Whether there is input left to inflate, reading more where none is.
  // At the source's end or failure: false once text was given in this
  // Read(), else the failure, "read past the end" inside a member, or false.
  bool MoreInput(bool textGiven);

  ByteSource& source_;
  std::vector<char> input_;     // bytes read from the source and not yet used
  std::size_t from_ = 0;        // where the unused bytes of `input_` begin
  std::size_t to_ = 0;          // and end
  std::uint64_t read_ = 0;      // bytes read from the source
  bool sourceEnded_ = false;    // its Read() gave 0
  std::exception_ptr failure_;  // a failed read of the source, for after the bytes before it
  Inflater inflater_;
};

bool GzipMembers::Refill() {
  if (sourceEnded_ || failure_) return false;
  std::size_t n = 0;
  try {
    n = source_.Read(input_.data() + to_, input_.size() - to_);
  } catch (...) {
    // Given out once the bytes before it are.
    failure_ = std::current_exception();
    return false;
  }
  if (n == 0) {
    sourceEnded_ = true;
    return false;
  }
  to_ += n;
  read_ += n;
  return true;
}

bool GzipMembers::MoreInput(bool textGiven) {
  if (from_ < to_) return true;
  from_ = to_ = 0;
  if (Refill()) return true;
  // The text before an end or a failure goes out first.
  if (textGiven) return false;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (inflater_.inMember) {
    throw EInOutError(inflater_.CheckSumWrong() ? io_code::kReadFault : io_code::kReadPastEnd);
  }
  return false;
}

bool GzipMembers::MemberBegins() {
  if (to_ - from_ < kMemberStart) {
    // The rest to the front, for the next bytes to follow it.
    std::memmove(input_.data(), input_.data() + from_, to_ - from_);
    to_ -= from_;
    from_ = 0;
    while (to_ < kMemberStart && Refill()) {
    }
  }
  // Fewer bytes than that at the source's end begin a member cut short, if
  // they begin as one: the inflater takes them, and the end is found inside
  // the member.
  const std::size_t have = to_ - from_;
  const char* start = input_.data() + from_;
  return std::memcmp(start, kGzipMagic, std::min(have, kGzipMagicBytes)) == 0 &&
         (have < kMemberStart ||
          (static_cast<unsigned char>(start[kGzipMagicBytes]) & kReservedFlags) == 0);
}

std::size_t GzipMembers::Read(char* buffer, std::size_t size) {
  Inflater& inflater = inflater_;
  if (inflater.damaged) throw EInOutError(io_code::kReadFault);
  std::size_t given = 0;
  while (given < size) {
    if (!inflater.inMember) {
      if (!MoreInput(given > 0)) break;
      // Bytes after a member must begin the next one, its method deflate
      // too, as the first member's did.
      if (MemberBegins()) {
        inflater.Begin();
      } else {
        inflater.damaged = true;
      }
    }
    if (!inflater.damaged) {
      const auto [used, made] =
          inflater.Take(input_.data() + from_, to_ - from_, buffer + given, size - given);
      from_ += used;
      given += made;
      // Nothing to be had from the input it holds: it needs more.
      if (used == 0 && made == 0 && inflater.inMember && !inflater.damaged &&
          !MoreInput(given > 0)) {
        break;
      }
    }
    if (inflater.damaged) {
      if (given > 0) break;
      throw EInOutError(io_code::kReadFault);
    }
  }
  return given;
}

}  // namespace

bool LooksGzipped(std::string_view head) {
  return head.size() >= kGzipMagicBytes &&
         std::memcmp(head.data(), kGzipMagic, kGzipMagicBytes) == 0;
}

GzipSource::GzipSource(ByteSource& source) : source_(source) {}

GzipSource::~GzipSource() = default;

std::uint64_t GzipSource::SizeDone(std::uint64_t given) const {
  if (mode_ == Mode::kUndecided) return given;
  if (mode_ == Mode::kGzip) return inflated_->SizeDone(given);
  return read_ - (to_ - from_);
}

std::size_t GzipSource::Read(char* buffer, std::size_t size) {
  if (mode_ == Mode::kUndecided) Decide();
  return mode_ == Mode::kGzip ? inflated_->Read(buffer, size) : ReadPlain(buffer, size);
}

void GzipSource::Decide() {
  head_.resize(kReadSize);
  // Until the magic's bytes are there, or the source ends or fails: then it
  // is taken as a plain text, its failure after the bytes before it.
  while (to_ < kGzipMagicBytes && !sourceEnded_ && !failure_) {
    try {
      const std::size_t n = source_.Read(head_.data() + to_, head_.size() - to_);
      sourceEnded_ = n == 0;
      to_ += n;
      read_ += n;
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  const std::string_view head(head_.data(), to_);
  if (LooksGzipped(head)) {
    try {
      inflated_ = std::make_unique<ReadAhead>(source_, [head](ByteSource& input) {
        return std::make_unique<GzipMembers>(input, head);
      });
    } catch (const std::system_error&) {
      // No thread to be had: inflated on this one.
      inflated_ = std::make_unique<GzipMembers>(source_, head);
    }
    std::vector<char>().swap(head_);
    from_ = to_ = 0;
    mode_ = Mode::kGzip;
  } else {
    mode_ = Mode::kPlain;
  }
}

std::size_t GzipSource::ReadPlain(char* buffer, std::size_t size) {
  if (from_ < to_) {
    const std::size_t n = std::min(size, to_ - from_);
    std::memcpy(buffer, head_.data() + from_, n);
    from_ += n;
    if (from_ == to_) {
      from_ = to_ = 0;
      std::vector<char>().swap(head_);
    }
    return n;
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (sourceEnded_) return 0;
  const std::size_t n = source_.Read(buffer, size);
  read_ += n;
  sourceEnded_ = n == 0;
  return n;
}

}  // namespace listtrim
