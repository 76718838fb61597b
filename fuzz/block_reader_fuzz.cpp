// How a load reads lines, against the reference: blocks from the block
// reader, cut at their line feeds and freed of carriage returns as the
// load's split does it, over a source that hands the text out in
// fuzzer-chosen pieces and may fail at a fuzzer-chosen byte. The lines, the
// failure and whether a line had begun when it came must be the reference
// reader's.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure/in_out_error.h"
#include "core/read/block_reader.h"
#include "core/read/text_file.h"
#include "fuzz/check.h"
#include "tests/support/fake_source.h"
#include "tests/support/reference.h"

namespace {

using listtrim::testing_support::FakeSource;

struct Read {
  std::vector<std::string> lines;
  bool failed = false;
  bool inLine = false;
};

Read ByBlocks(FakeSource& source) {
  listtrim::BlockReader reader(source);
  // Kept from input to input: fresh memory of a block's size costs more
  // page faults than the rest of a run.
  static listtrim::LineBlock block;
  Read read;
  while (!reader.Ended()) {
    reader.Fill(block);
    listtrim::ForEachLine(block, [&](std::string_view line) { read.lines.emplace_back(line); });
  }
  read.failed = reader.Failure() != nullptr;
  read.inLine = reader.InLine();
  return read;
}

Read ByReference(FakeSource& source) {
  // Reads larger than any piece and than the texts fuzzed give the same
  // bytes as the block reader's larger ones.
  listtrim::reference::TextReader reader(source, std::size_t{64} << 10);
  Read read;
  try {
    while (!reader.AtEnd()) {
      read.inLine = true;
      read.lines.push_back(reader.ReadLine());
      read.inLine = false;
    }
  } catch (const listtrim::EInOutError&) {
    read.failed = true;
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::size_t> pieces(input.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (auto& piece : pieces) piece = input.ConsumeIntegralInRange<std::size_t>(1, 64);
  const bool fails = input.ConsumeBool();
  const std::size_t failAt = input.ConsumeIntegralInRange<std::size_t>(0, 4096);
  const std::string text = input.ConsumeRemainingBytesAsString();

  FakeSource blocks(text, pieces, fails ? failAt : FakeSource::kNeverFails);
  FakeSource reference(text, pieces, fails ? failAt : FakeSource::kNeverFails);
  const Read actual = ByBlocks(blocks);
  const Read expected = ByReference(reference);
  FUZZ_CHECK(actual.failed == expected.failed);
  FUZZ_CHECK(actual.inLine == expected.inLine);
  FUZZ_CHECK(actual.lines == expected.lines);
  return 0;
}
