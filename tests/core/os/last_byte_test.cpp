/*
 * Checks from a table that os::LastByte points at the last occurrence of a byte, or gives null if
 * there is none.
 */
#include "core/os/last_byte.h"

#include <gtest/gtest.h>

#include <string_view>

namespace listtrim {
namespace {

TEST(LastByte, FindsTheLastOfItsKindOrNone) {
  using std::string_view_literals::operator""sv;
  struct Case {
    // A view carries its length, so "a\0b"sv keeps all three bytes and the NUL at 1 can be found.
    std::string_view text;
    char byte;
    std::ptrdiff_t at;  // -1: none
  };
  const Case cases[] = {
      {"", '/', -1},       {"/", '/', 0},       {"abc", '/', -1}, {"/abc", '/', 0},
      {"abc/", '/', 3},    {"a/b/c", '/', 3},   {"//", '/', 1},   {"a\nb\n", '\n', 3},
      {"\x1a", '\x1a', 0}, {"a\0b"sv, '\0', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* found = os::LastByte(c.text.data(), c.text.size(), c.byte);
    // "a/b/c" gives offset 3, not 1.
    EXPECT_EQ(found ? found - c.text.data() : -1, c.at);
  }
  // No bytes at all, as an empty view may give.
  EXPECT_EQ(os::LastByte(nullptr, 0, '/'), nullptr);
}

}  // namespace
}  // namespace listtrim
