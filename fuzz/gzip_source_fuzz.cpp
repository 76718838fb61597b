// The read of a gzip list: a fuzzed text, gzipped as members at fuzzed
// places and levels, maybe cut short or with a byte changed, read through a
// GzipSource over a source that hands it out in fuzzed pieces. Whole, it
// must give the text; cut at a member's end, the text of the members before;
// cut anywhere else, a part of the text's start and then "read past the
// end". With a byte changed, or fuzzed bytes as a member's deflate data, it
// must fail or succeed as zlib does, the reference, with the same text where
// both succeed. Raw fuzzed bytes that begin as no gzip file does come out as
// they went in.
//
// A text may hold a byte 26 at the start of a line, which ends a list: it is
// then read as a load reads it, in blocks of lines, which end there, while
// the rest of the file is still read and checked. A cut file must fail as
// before, whichever side of the 26 it was cut.

#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/failure/in_out_error.h"
#include "core/list/list_rules.h"
#include "core/read/block_reader.h"
#include "core/read/gzip_source.h"
#include "fuzz/check.h"
#include "tests/support/fake_source.h"
#include "tests/support/gzip_text.h"

namespace {

using listtrim::testing_support::FakeSource;

struct Read {
  std::string text;
  int code = 0;  // of the failure that ended it, 0 at the end
};

struct Reads {
  std::vector<std::size_t> pieces;  // of the source's
  std::size_t ask = 1;              // the reads' size
};

Read ReadAll(const std::string& file, const Reads& reads) {
  FakeSource source(file, reads.pieces);
  listtrim::GzipSource gzip(source);
  Read read;
  std::vector<char> buffer(reads.ask);
  std::size_t most = 0;
  try {
    while (const std::size_t n = gzip.Read(buffer.data(), buffer.size())) {
      most = std::max(most, n);
      read.text.append(buffer.data(), n);
    }
  } catch (const listtrim::EInOutError& e) {
    read.code = e.ErrorCode();
  }
  FUZZ_CHECK(most <= reads.ask);
  return read;
}

// The same through a load's block reader: the text up to a 26 that begins a
// line.
Read ReadLines(const std::string& file, const Reads& reads) {
  FakeSource source(file, reads.pieces);
  listtrim::GzipSource gzip(source);
  listtrim::BlockReader reader(gzip);
  listtrim::LineBlock block;
  Read read;
  while (!reader.Ended()) {
    reader.Fill(block);
    read.text.append(block.input.data(), block.size);
  }
  if (reader.Failure()) {
    try {
      std::rethrow_exception(reader.Failure());
    } catch (const listtrim::EInOutError& e) {
      read.code = e.ErrorCode();
    }
  }
  return read;
}

// What a load takes of `text`: all of it up to a 26 that begins a line.
std::string Loaded(const std::string& text) {
  if (!text.empty() && text[0] == listtrim::kEndOfInput) return {};
  const std::size_t stop = text.find(std::string{listtrim::kLineFeed, listtrim::kEndOfInput});
  return stop == std::string::npos ? text : text.substr(0, stop + 1);
}

// What zlib makes of `file`, by the rules of a gzip list: each member's
// first bytes as gzip's magic and deflate, and so those after a member, as
// many as there are; each member inflated to its end, or to a failure, or
// cut short. All else is zlib's: the header, the deflate data, the trailer.
Read Reference(const std::string& file) {
  static constexpr std::array<char, listtrim::kGzipMagicBytes> kMagic = {'\x1f', '\x8b', '\x08'};
  Read read;
  z_stream z{};
  FUZZ_CHECK(inflateInit2(&z, 16 + MAX_WBITS) == Z_OK);
  std::vector<char> out(1 << 16);
  std::size_t at = 0;
  bool inMember = false;
  while (read.code == 0 && (inMember || at < file.size())) {
    if (!inMember && std::memcmp(file.data() + at, kMagic.data(),
                                 std::min(file.size() - at, kMagic.size())) != 0) {
      read.code = listtrim::io_code::kReadFault;
      break;
    }
    inMember = true;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + at));
    z.avail_in = static_cast<uInt>(file.size() - at);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    at = file.size() - z.avail_in;
    const std::size_t made = out.size() - z.avail_out;
    read.text.append(out.data(), made);
    if (result == Z_STREAM_END) {
      inMember = false;
      inflateReset(&z);
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      read.code = listtrim::io_code::kReadFault;
    } else if (made == 0 && z.avail_in == 0) {
      read.code = listtrim::io_code::kReadPastEnd;
    }
  }
  inflateEnd(&z);
  return read;
}

// `read`, of `file` whole (or as a load reads it, where `ended`), fails
// where zlib's read fails and succeeds where it succeeds, with the same text.
// A file both damaged and cut short may fail as either: zlib and ISA-L find
// some damage at different places (ISA-L at once where a block's code
// lengths have no code at all, zlib only at the block's end).
void CheckAgainstZlib(const std::string& file, const Read& read, bool ended) {
  const Read reference = Reference(file);
  FUZZ_CHECK((read.code == 0) == (reference.code == 0));
  FUZZ_CHECK(read.code != 0 || read.text == (ended ? Loaded(reference.text) : reference.text));
  FUZZ_CHECK(read.code == 0 || read.code == listtrim::io_code::kReadFault ||
             read.code == listtrim::io_code::kReadPastEnd);
}

// A gzip file of `text` in members that end at `splits` (taken modulo the
// text's length, those before an earlier one left out), their headers with
// every field where `fields`, and where each ends in the file and in the
// text.
struct Members {
  Members(const std::string& text, std::vector<std::size_t> splits, int level, bool fields) {
    std::size_t from = 0;
    splits.push_back(text.size());
    for (std::size_t split : splits) {
      split = text.empty() ? 0 : split % (text.size() + 1);
      if (split < from) continue;
      file += listtrim::testing_support::Gzipped(text.substr(from, split - from), level, fields);
      fileEnds.push_back(file.size());
      textEnds.push_back(split);
      from = split;
    }
  }
  std::string file;
  std::vector<std::size_t> fileEnds;
  std::vector<std::size_t> textEnds;
};

// The file cut to `length` bytes: the text of the members kept whole, and
// then, unless it was cut at a member's end, "read past the end".
// Read as a load reads it where `ended`: the text up to its 26.
void CheckCut(const std::string& text, const Members& members, std::size_t length,
              const Reads& reads, bool ended) {
  // Fewer bytes than the magic tell no gzip file: they are taken as a text.
  if (length < listtrim::kGzipMagicBytes) return;
  std::size_t whole = 0;
  bool atMemberEnd = false;
  for (std::size_t m = 0; m < members.fileEnds.size() && members.fileEnds[m] <= length; ++m) {
    whole = members.textEnds[m];
    atMemberEnd = members.fileEnds[m] == length;
  }
  const std::string cut = members.file.substr(0, length);
  const Read read = ended ? ReadLines(cut, reads) : ReadAll(cut, reads);
  std::string expected = ended ? Loaded(text.substr(0, whole)) : text.substr(0, whole);
  // A load's read that fails hands out whole lines only.
  if (ended && !atMemberEnd) expected.resize(expected.rfind(listtrim::kLineFeed) + 1);
  const std::string most = ended ? Loaded(text) : text;
  FUZZ_CHECK(read.text.size() <= most.size() && most.compare(0, read.text.size(), read.text) == 0);
  FUZZ_CHECK(read.text.size() >= expected.size());
  FUZZ_CHECK(atMemberEnd ? read.code == 0 && read.text == expected
                         : read.code == listtrim::io_code::kReadPastEnd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Reads reads;
  reads.pieces.resize(input.ConsumeIntegralInRange<std::size_t>(0, 4));
  for (auto& piece : reads.pieces) piece = input.ConsumeIntegralInRange<std::size_t>(1, 300);
  reads.ask = input.ConsumeIntegralInRange<std::size_t>(1, 70000);
  // whole, cut, changed, raw, or fuzzed bytes after a member's header
  const int mode = input.ConsumeIntegralInRange(0, 4);
  const bool fields = input.ConsumeBool();  // headers with every field
  const std::size_t at = input.ConsumeIntegral<std::size_t>();
  std::vector<std::size_t> splits(input.ConsumeIntegralInRange<std::size_t>(0, 3));
  for (auto& split : splits) split = input.ConsumeIntegral<std::size_t>();
  const int level = input.ConsumeIntegralInRange(0, 9);
  // Where a 26 goes at the start of a line, if one does: at the fuzzed
  // place, moved back to the line's start.
  const bool ended = input.ConsumeBool();
  const std::size_t endAt = input.ConsumeIntegral<std::size_t>();
  std::string text = input.ConsumeRemainingBytesAsString();
  if (ended && mode < 3) {
    std::size_t line = endAt % (text.size() + 1);
    while (line > 0 && text[line - 1] != listtrim::kLineFeed) --line;
    text.insert(line, 1, listtrim::kEndOfInput);
  }

  if (mode == 3) {
    const Read read = ReadAll(text, reads);
    FUZZ_CHECK(listtrim::LooksGzipped(text) || (read.code == 0 && read.text == text));
    return 0;
  }
  if (mode == 4) {
    const std::string file = std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + text;
    CheckAgainstZlib(file, ended ? ReadLines(file, reads) : ReadAll(file, reads), ended);
    return 0;
  }
  const Members members(text, splits, level, fields);
  if (mode == 0) {
    const Read read = ended ? ReadLines(members.file, reads) : ReadAll(members.file, reads);
    FUZZ_CHECK(read.code == 0 && read.text == (ended ? Loaded(text) : text));
  } else if (mode == 1) {
    CheckCut(text, members, at % members.file.size(), reads, ended);
  } else {
    std::string changed = members.file;
    const std::size_t where = at % changed.size();
    changed[where] = static_cast<char>(changed[where] ^ (1 + at % 255));
    // Changed in its first bytes, it may be no gzip file: then taken as a text.
    if (listtrim::LooksGzipped(changed)) {
      CheckAgainstZlib(changed, ended ? ReadLines(changed, reads) : ReadAll(changed, reads), ended);
    }
  }
  return 0;
}
