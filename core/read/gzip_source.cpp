#include "core/read/gzip_source.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/failure/in_out_error.h"

namespace listtrim {
namespace {

// The source's reads: as large as the block reader's, so that a plain list
// is read in the same pieces as without this layer.
constexpr std::size_t kReadSize = std::size_t{256} << 10;

// zlib's window bits for a gzip stream (and no other).
constexpr int kGzipWindow = 16 + MAX_WBITS;

// The first bytes of every member: gzip's magic and its one method, deflate.
constexpr char kGzipMagic[kGzipMagicBytes] = {'\x1f', '\x8b', '\x08'};

}  // namespace

bool LooksGzipped(std::string_view head) {
  return head.size() >= kGzipMagicBytes &&
         std::memcmp(head.data(), kGzipMagic, kGzipMagicBytes) == 0;
}

struct GzipSource::Inflater {
  Inflater() {
    const int result = inflateInit2(&stream, kGzipWindow);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result != Z_OK) throw std::runtime_error("inflateInit2 failed");
  }
  ~Inflater() { inflateEnd(&stream); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Notes what inflate() answered: whether a member is under way, or damaged.
  void Took(int result) {
    switch (result) {
      case Z_STREAM_END:
        // The next member, if more follows, begins where this one ended.
        inMember = false;
        inflateReset(&stream);
        return;
      case Z_OK:
      case Z_BUF_ERROR:  // all input used: more is read
        inMember = true;
        return;
      case Z_MEM_ERROR:
        throw std::bad_alloc();
      default:
        damaged = true;
    }
  }

  z_stream stream{};
  bool inMember = false;  // a member has begun and not yet ended
  bool damaged = false;   // a member did not inflate, or bytes after one begin none
};

GzipSource::GzipSource(ByteSource& source) : source_(source) {}

GzipSource::~GzipSource() = default;

std::uint64_t GzipSource::SizeDone(std::uint64_t given) const {
  if (mode_ == Mode::kUndecided) return given;
  return read_ - (to_ - from_);
}

std::size_t GzipSource::Read(char* buffer, std::size_t size) {
  if (mode_ == Mode::kUndecided) Decide();
  return mode_ == Mode::kGzip ? ReadGzip(buffer, size) : ReadPlain(buffer, size);
}

bool GzipSource::Refill() {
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

void GzipSource::Decide() {
  input_.resize(kReadSize);
  while (to_ < kGzipMagicBytes && Refill()) {
  }
  if (LooksGzipped(std::string_view(input_.data(), to_))) {
    inflater_ = std::make_unique<Inflater>();
    mode_ = Mode::kGzip;
  } else {
    mode_ = Mode::kPlain;
  }
}

std::size_t GzipSource::ReadPlain(char* buffer, std::size_t size) {
  if (from_ < to_) {
    const std::size_t n = std::min(size, to_ - from_);
    std::memcpy(buffer, input_.data() + from_, n);
    from_ += n;
    if (from_ == to_) {
      from_ = to_ = 0;
      std::vector<char>().swap(input_);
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

bool GzipSource::MoreInput(bool textGiven) {
  if (from_ < to_) return true;
  from_ = to_ = 0;
  if (Refill()) return true;
  // The text before an end or a failure goes out first.
  if (textGiven) return false;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (inflater_->inMember) throw EInOutError(io_code::kReadPastEnd);
  return false;
}

bool GzipSource::MemberBegins() {
  if (to_ - from_ < kGzipMagicBytes) {
    // The rest to the front, for the next bytes to follow it.
    std::memmove(input_.data(), input_.data() + from_, to_ - from_);
    to_ -= from_;
    from_ = 0;
    while (to_ < kGzipMagicBytes && Refill()) {
    }
  }
  // Fewer bytes than the magic's at the source's end begin a member cut
  // short, if they begin as one: inflate() takes them, and the end is found
  // inside the member.
  const std::size_t have = std::min(to_ - from_, kGzipMagicBytes);
  return std::memcmp(input_.data() + from_, kGzipMagic, have) == 0;
}

std::size_t GzipSource::ReadGzip(char* buffer, std::size_t size) {
  Inflater& inflater = *inflater_;
  if (inflater.damaged) throw EInOutError(io_code::kReadFault);
  z_stream& z = inflater.stream;
  z.next_out = reinterpret_cast<Bytef*>(buffer);
  z.avail_out = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
  const uInt room = z.avail_out;
  while (z.avail_out > 0 && MoreInput(z.avail_out < room)) {
    // Bytes after a member must begin the next one, its method deflate too,
    // as the first member's did.
    if (!inflater.inMember && !MemberBegins()) {
      inflater.damaged = true;
    } else {
      z.next_in = reinterpret_cast<Bytef*>(input_.data() + from_);
      z.avail_in = static_cast<uInt>(to_ - from_);
      const int result = inflate(&z, Z_NO_FLUSH);
      from_ = to_ - z.avail_in;
      inflater.Took(result);
    }
    if (inflater.damaged) {
      if (z.avail_out < room) break;
      throw EInOutError(io_code::kReadFault);
    }
  }
  return room - z.avail_out;
}

}  // namespace listtrim
