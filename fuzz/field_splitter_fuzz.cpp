// The load's field splitter, each of its kernels, against the reference: a
// whole line is taken apart into a few more fields than it has, and every
// field must be the one the reference's TakeField calls give, with nothing
// read past the line or written past the room the splitter may use.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/field_splitter.h"
#include "fuzz/check.h"
#include "tests/support/reference.h"

namespace {

// The load always splits at ';'; other separators keep the rules honest for
// bytes that have a meaning of their own (quote, blanks).
constexpr char kSeparator = ';';
// A few fields more than the load takes off a line, to see the empty tail.
constexpr std::size_t kFields = 45;

// One kernel's fields of `text` against the reference's.
void CheckKernel(const listtrim::SplitKernel& kernel, std::string_view text, char separator,
                 const std::vector<std::string>& expected) {
  std::vector<char> out(text.size() + listtrim::kSplitSlack);
  std::vector<std::size_t> ends(kFields);
  kernel.split(text, separator, ends, out.data());
  std::size_t begin = 0;
  for (std::size_t i = 0; i < kFields; ++i) {
    FUZZ_CHECK(begin <= ends[i] && ends[i] <= text.size());
    FUZZ_CHECK(std::string_view(out.data() + begin, ends[i] - begin) == expected[i]);
    begin = ends[i];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  char separator = kSeparator;
  std::size_t skip = 1;
  if (data[0] % 8 == 0 && size >= 2) {
    separator = static_cast<char>(data[1]);
    skip = 2;
  }
  // Exact-size buffers, so that ASan sees every byte read past the line or
  // written past the room.
  const std::vector<char> line(data + skip, data + size);
  const std::string_view text(line.data(), line.size());
  const std::vector<std::string> expected = listtrim::reference::Fields(text, kFields, separator);
  for (const listtrim::SplitKernel& kernel : listtrim::SplitKernels()) {
    CheckKernel(kernel, text, separator, expected);
  }
  return 0;
}
