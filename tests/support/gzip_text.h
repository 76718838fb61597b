#pragma once

#include <zlib.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace listtrim::testing_support {

// The size of the extra field in a header that Gzipped() gives every field;
// it follows the header's first 12 bytes, the file name follows it.
inline constexpr std::size_t kGzipExtraBytes = 600;

// `text` as one member of a gzip file, as gzip writes it at `level` (0 keeps
// the text in stored blocks). Members joined one after another make a gzip
// file of their texts joined. With `fields`, its header holds every field a
// gzip header may: an extra field, a file name and a comment, each longer
// than a few hundred bytes, and the header's own check sum.
inline std::string Gzipped(std::string_view text, int level = 6, bool fields = false) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string extra(kGzipExtraBytes, 'x');
  std::string name(300, 'n');
  std::string comment(400, 'c');
  gz_header header{};
  if (fields) {
    header.extra = reinterpret_cast<Bytef*>(extra.data());
    header.extra_len = static_cast<uInt>(extra.size());
    header.name = reinterpret_cast<Bytef*>(name.data());
    header.comment = reinterpret_cast<Bytef*>(comment.data());
    header.hcrc = 1;
    header.os = 3;
    if (deflateSetHeader(&z, &header) != Z_OK) throw std::runtime_error("deflateSetHeader failed");
  }
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

}  // namespace listtrim::testing_support
