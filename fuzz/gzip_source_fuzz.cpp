// The read of a gzip list: a fuzzed text, gzipped as members at fuzzed
// places and levels, maybe cut short or with a byte changed, read through a
// GzipSource over a source that hands it out in fuzzed pieces. Whole, it
// must give the text; cut at a member's end, the text of the members before;
// cut anywhere else, a part of the text's start and then "read past the
// end". A changed byte may give anything but a crash. Raw fuzzed bytes that
// begin as no gzip file does come out as they went in.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/os/errors.h"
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

Read ReadAll(const std::string& file, const std::vector<std::size_t>& pieces, std::size_t ask) {
  FakeSource source(file, pieces);
  listtrim::GzipSource gzip(source);
  Read read;
  std::vector<char> buffer(ask);
  try {
    while (const std::size_t n = gzip.Read(buffer.data(), buffer.size())) {
      FUZZ_CHECK(n <= ask);
      read.text.append(buffer.data(), n);
    }
  } catch (const listtrim::EInOutError& e) {
    read.code = e.ErrorCode();
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::size_t> pieces(input.ConsumeIntegralInRange<std::size_t>(0, 4));
  for (auto& piece : pieces) piece = input.ConsumeIntegralInRange<std::size_t>(1, 300);
  const std::size_t ask = input.ConsumeIntegralInRange<std::size_t>(1, 70000);
  const int mode = input.ConsumeIntegralInRange(0, 3);  // whole, cut, changed, raw
  const std::size_t at = input.ConsumeIntegral<std::size_t>();
  std::vector<std::size_t> splits(input.ConsumeIntegralInRange<std::size_t>(0, 3));
  for (auto& split : splits) split = input.ConsumeIntegral<std::size_t>();
  const int level = input.ConsumeIntegralInRange(0, 9);
  const std::string text = input.ConsumeRemainingBytesAsString();

  if (mode == 3) {
    const Read read = ReadAll(text, pieces, ask);
    if (!listtrim::LooksGzipped(text)) FUZZ_CHECK(read.code == 0 && read.text == text);
    return 0;
  }

  // The members, and where each ends in the file and in the text.
  std::string file;
  std::vector<std::size_t> fileEnds;
  std::vector<std::size_t> textEnds;
  std::size_t from = 0;
  splits.push_back(text.size());
  for (std::size_t split : splits) {
    split = text.empty() ? 0 : split % (text.size() + 1);
    if (split < from) continue;
    file += listtrim::testing_support::Gzipped(text.substr(from, split - from), level);
    fileEnds.push_back(file.size());
    textEnds.push_back(split);
    from = split;
  }

  if (mode == 0) {
    const Read read = ReadAll(file, pieces, ask);
    FUZZ_CHECK(read.code == 0 && read.text == text);
  } else if (mode == 1) {
    const std::size_t length = at % file.size();
    std::size_t whole = 0;  // the text of the members wholly kept
    bool atMemberEnd = length == 0;
    for (std::size_t m = 0; m < fileEnds.size() && fileEnds[m] <= length; ++m) {
      whole = textEnds[m];
      atMemberEnd = atMemberEnd || fileEnds[m] == length;
    }
    // Fewer bytes than the magic tell no gzip file: they are taken as a text.
    if (length < listtrim::kGzipMagicBytes) return 0;
    const Read read = ReadAll(file.substr(0, length), pieces, ask);
    FUZZ_CHECK(read.text.size() <= text.size() &&
               text.compare(0, read.text.size(), read.text) == 0);
    FUZZ_CHECK(read.text.size() >= whole);
    if (atMemberEnd) {
      FUZZ_CHECK(read.code == 0 && read.text.size() == whole);
    } else {
      FUZZ_CHECK(read.code == listtrim::io_code::kReadPastEnd);
    }
  } else {
    std::string changed = file;
    changed[at % file.size()] = static_cast<char>(changed[at % file.size()] ^ (1 + at % 255));
    const Read read = ReadAll(changed, pieces, ask);
    FUZZ_CHECK(read.code == 0 || read.code == listtrim::io_code::kReadFault ||
               read.code == listtrim::io_code::kReadPastEnd);
  }
  return 0;
}
