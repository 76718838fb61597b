// The line reader against the reference line rules, with a buffer of a
// fuzzer-chosen size (down to one byte, so that lines and CR LF pairs span
// refills) over a source that hands the text out in fuzzer-chosen pieces.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_file.h"
#include "fuzz/check.h"
#include "fuzz/chunked_source.h"
#include "fuzz/reference_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t bufferSize = input.ConsumeBool()
                                     ? input.ConsumeIntegralInRange<std::size_t>(1, 16)
                                     : input.ConsumeIntegralInRange<std::size_t>(1, 4096);
  std::vector<std::size_t> pieces(input.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (auto& piece : pieces) piece = input.ConsumeIntegralInRange<std::size_t>(1, 64);
  // Asking twice whether the input ended must not change what comes next.
  const std::uint8_t askTwice = input.ConsumeIntegral<std::uint8_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();

  const std::vector<std::string> expected = listtrim::reference::Lines(text);
  listtrim::fuzz::ChunkedSource source(text, pieces);
  listtrim::TextReader reader(source, bufferSize);
  std::size_t count = 0;
  while (!reader.AtEnd()) {
    if ((askTwice >> (count % 8)) & 1) FUZZ_CHECK(!reader.AtEnd());
    const std::string_view line = reader.ReadLine();
    FUZZ_CHECK(count < expected.size());
    FUZZ_CHECK(line == expected[count]);
    FUZZ_CHECK(reader.BytesRead() <= text.size());
    ++count;
  }
  FUZZ_CHECK(count == expected.size());
  FUZZ_CHECK(reader.AtEnd());
  // Past the end, also one made by a byte 26, there is nothing more to read.
  FUZZ_CHECK(reader.ReadLine().empty());
  // Without a byte 26 the reader has taken every byte; at one it may have
  // read ahead, but never past the text.
  if (text.find(listtrim::reference::kEndOfInput) == std::string::npos) {
    FUZZ_CHECK(reader.BytesRead() == text.size());
  }
  return 0;
}
