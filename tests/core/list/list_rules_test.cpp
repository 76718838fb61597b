#include "core/list/list_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/list/saved_line_writers.h"
#include "tests/support/reference.h"

namespace listtrim {
namespace {

struct CutCase {
  const char* path;
  int cuts;
  const char* left;
};

// One cut and several; after CutsToEmpty() cuts every path is empty.
TEST(ListRules, CutsDropTheLastSlashAndWhatFollows) {
  const CutCase table[] = {
      {"", 1, ""},
      {"name", 1, ""},
      {"/", 1, ""},
      {"//", 1, "/"},
      {"/srv/a/b.txt", 0, "/srv/a/b.txt"},
      {"/srv/a/b.txt", 1, "/srv/a"},
      {"/srv/a/b.txt", 2, "/srv"},
      {"/srv/a/b.txt", 3, ""},
      {"/srv/a/b.txt", 1000, ""},
      {"a/b/", 1, "a/b"},
      {"C:\\x\\y", 1, ""},
  };
  for (const CutCase& c : table) {
    const std::string_view path = c.path;
    EXPECT_EQ(path.substr(0, CutLength(path, c.cuts)), c.left) << c.path << ", " << c.cuts;
    if (c.cuts == 1) {
      EXPECT_EQ(CutLength(path), CutLength(path, 1)) << c.path;
    }
    const std::size_t toEmpty = CutsToEmpty(path);
    EXPECT_EQ(CutLength(path, static_cast<int>(toEmpty)), 0u) << c.path;
  }
}

struct TextEndCase {
  std::string_view bytes;
  std::size_t from;
  std::size_t end;
};

// A 26 ends the text only where a line begins, also where the bytes before
// `from` were looked at before.
TEST(ListRules, TheTextEndsAtA26WhereALineBegins) {
  using namespace std::string_view_literals;
  const TextEndCase table[] = {
      {""sv, 0, 0},
      {"\x1a"sv, 0, 0},
      {"a;b\x1a"sv, 0, 4},
      {"a;b\n\x1a\n"sv, 0, 4},
      {"a;b\r\n\x1a"
       "c"sv,
       0, 5},
      {"a;b\r\x1a\n"sv, 0, 6},
      {"a\x1a\n\x1a"sv, 0, 3},
      {"a\n\x1a"sv, 2, 2},
      {"ab\x1a"sv, 2, 3},
  };
  for (const TextEndCase& c : table) {
    EXPECT_EQ(TextEnd(c.bytes, c.from), c.end) << testing::PrintToString(std::string(c.bytes));
  }
}

// Fields of every length a short-field copy treats apart (none, 1 to 3, 4
// to 7, 8 to 15, 16 to 64, longer), each byte its own, one after another:
// the saved line holds them whole, empty fields where the row has fewer,
// and nothing is written past its length (or its slack).
TEST(ListRules, ASavedLineHoldsItsFieldsWhole) {
  for (std::size_t length = 0; length < 140; ++length) {
    std::string bytes;
    std::vector<std::size_t> ends;
    std::vector<std::string> fields;
    for (std::size_t c = 0; c < 6; ++c) {
      std::string field(length + c % 3, '\0');
      for (std::size_t i = 0; i < field.size(); ++i) {
        field[i] = static_cast<char>('A' + (i + c * 7) % 50);
      }
      ends.push_back((bytes += field).size());
      fields.push_back(field);
    }
    // Columns 6 and 7 are empty.
    const std::string expected = reference::SavedLine(fields);
    std::vector<char> out(SavedLineLength(bytes.size()) + 16, '\x7f');
    const std::size_t size = WriteSavedLine(bytes.data(), ends, out.data());
    ASSERT_EQ(size, SavedLineLength(bytes.size()));
    ASSERT_EQ(std::string_view(out.data(), size), expected) << "length " << length;
    ASSERT_EQ(std::string(out.data() + size, 16), std::string(16, '\x7f'));

    // From a buffer with 15 bytes to spare, into one with as many.
    bytes.resize(bytes.size() + 15, '\x7e');
    out.assign(SavedLineLength(ends.back()) + 15 + 16, '\x7f');
    ASSERT_EQ(WriteSavedLineWithSlack(bytes.data(), ends, out.data()), size);
    ASSERT_EQ(std::string_view(out.data(), size), expected) << "length " << length;
    ASSERT_EQ(std::string(out.data() + size + 15, 16), std::string(16, '\x7f'));
  }
  EXPECT_EQ(EmptySavedLine(), ";;;;;;;\r\n");
}

}  // namespace
}  // namespace listtrim
