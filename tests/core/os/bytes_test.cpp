#include "core/os/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace listtrim {
namespace {

using Search = const char* (*)(const char*, std::size_t, char);

struct Searches {
  const char* name;
  Search first;
  Search last;
};

// The searches the program takes, and our own SSE2 ones, which only targets
// without glibc take, checked here on every target that has SSE2.
std::vector<Searches> AllSearches() {
  std::vector<Searches> all = {{"taken", &os::FirstByte, &os::LastByte}};
#if defined(__SSE2__)
  all.push_back({"sse2", &os::sse2::FirstByte, &os::sse2::LastByte});
#endif
  return all;
}

TEST(Bytes, FindsTheFirstAndLastOfItsKindOrNone) {
  using std::string_view_literals::operator""sv;
  struct Case {
    std::string_view text;
    char byte;
    std::ptrdiff_t first;  // -1: none
    std::ptrdiff_t last;
  };
  const Case cases[] = {
      {"", '/', -1, -1},      {"/", '/', 0, 0},           {"abc", '/', -1, -1},
      {"/abc", '/', 0, 0},    {"abc/", '/', 3, 3},        {"a/b/c", '/', 1, 3},
      {"//", '/', 0, 1},      {"a\nb\n", '\n', 1, 3},     {"\x1a", '\x1a', 0, 0},
      {"a\0b"sv, '\0', 1, 1}, {"\xfc\xfc", '\xfc', 0, 1},
  };
  for (const Searches& search : AllSearches()) {
    SCOPED_TRACE(search.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      const char* first = search.first(c.text.data(), c.text.size(), c.byte);
      EXPECT_EQ(first ? first - c.text.data() : -1, c.first);
      const char* last = search.last(c.text.data(), c.text.size(), c.byte);
      EXPECT_EQ(last ? last - c.text.data() : -1, c.last);
    }
  }
  // No bytes at all, as an empty view may give.
  EXPECT_EQ(os::FirstByte(nullptr, 0, '/'), nullptr);
  EXPECT_EQ(os::LastByte(nullptr, 0, '/'), nullptr);
}

// A range of `size` bytes `offset` bytes into its buffer, with the byte
// sought at each place and at two, and nowhere: found where a plain loop
// finds it, and never past the range (the bytes around it are the byte
// sought too).
void CheckEveryPlace(const Searches& search, std::size_t size, std::size_t offset) {
  std::string buffer(size + 2 * offset + 2, ';');
  char* data = buffer.data() + offset + 1;
  std::fill(data, data + size, 'x');
  const auto check = [&](std::ptrdiff_t first, std::ptrdiff_t last) {
    const char* foundFirst = search.first(data, size, ';');
    const char* foundLast = search.last(data, size, ';');
    ASSERT_EQ(foundFirst ? foundFirst - data : -1, first) << size << " at " << offset;
    ASSERT_EQ(foundLast ? foundLast - data : -1, last) << size << " at " << offset;
  };
  check(-1, -1);
  for (std::size_t at = 0; at < size; ++at) {
    data[at] = ';';
    check(static_cast<std::ptrdiff_t>(at), static_cast<std::ptrdiff_t>(at));
    const std::size_t second = (at * 7 + 3) % size;
    data[second] = ';';
    check(static_cast<std::ptrdiff_t>(std::min(at, second)),
          static_cast<std::ptrdiff_t>(std::max(at, second)));
    data[at] = 'x';
    data[second] = 'x';
  }
}

// Every length up to beyond two wide steps, from every alignment.
TEST(Bytes, FindsItAtEveryPlaceOfLongerRanges) {
  for (const Searches& search : AllSearches()) {
    SCOPED_TRACE(search.name);
    for (std::size_t size = 0; size <= 140; ++size) {
      for (std::size_t offset = 0; offset < 3; ++offset) CheckEveryPlace(search, size, offset);
    }
  }
}

// Every length up to beyond the longest short copy, from and to every
// alignment: the bytes arrive as they were, and none beside them changes.
TEST(Bytes, CopiesEveryLengthExactly) {
  std::string from(700, '\0');
  for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<char>('a' + i % 23);
  for (std::size_t size = 0; size <= 600; ++size) {
    for (std::size_t offset = 0; offset < 3; ++offset) {
      std::string to(size + 8, '#');
      os::MemCopy(to.data() + 4, from.data() + offset, size);
      ASSERT_EQ(to, "####" + from.substr(offset, size) + "####") << size << " from " << offset;
    }
  }
}

}  // namespace
}  // namespace listtrim
