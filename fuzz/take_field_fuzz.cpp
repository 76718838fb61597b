// The field splitter against the reference rules: a whole line is taken
// apart field by field, past its end, and every field and every rest must be
// the reference's, with each field a view into the line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/take_field.h"
#include "fuzz/check.h"
#include "fuzz/reference_rules.h"

namespace {

// The load always splits at ';'; other separators keep the rules honest for
// bytes that have a meaning of their own (quote, blanks).
constexpr char kSeparator = ';';
// A few calls more than the load makes on a line, to see the empty tail.
constexpr int kCalls = 45;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  char separator = kSeparator;
  std::size_t skip = 1;
  if (data[0] % 8 == 0 && size >= 2) {
    separator = static_cast<char>(data[1]);
    skip = 2;
  }
  // An exact-size copy, so that ASan sees every read past the line.
  const std::string text(reinterpret_cast<const char*>(data) + skip, size - skip);
  const std::string_view whole(text);

  std::string_view line = whole;
  std::string expectedLine = text;
  for (int call = 0; call < kCalls; ++call) {
    std::string_view field = "stale";
    listtrim::TakeField(line, separator, field);
    const listtrim::reference::Split expected =
        listtrim::reference::TakeField(expectedLine, separator);
    FUZZ_CHECK(field == expected.field);
    FUZZ_CHECK(line == expected.rest);
    // Nothing is copied: the field and the rest view the line itself.
    FUZZ_CHECK(field.empty() || (field.data() >= whole.data() &&
                                 field.data() + field.size() <= whole.data() + whole.size()));
    FUZZ_CHECK(line.empty() || line.data() + line.size() == whole.data() + whole.size());
    expectedLine = expected.rest;
  }
  return 0;
}
