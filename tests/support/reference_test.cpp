// The reference held to the rules' own examples, so that whatever is checked
// against it is checked against the rules.

#include "tests/support/reference.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_source.h"

namespace listtrim::reference {
namespace {

using testing_support::FakeSource;

// One cut: the line before it, then the field and the remaining line expected. The texts are
// std::string so that a case can hold a NUL byte.
struct FieldCase {
  const char* name;
  std::string line;
  std::string field;
  std::string rest;
};

// Without this GoogleTest would show a failing parameter as the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class TakeFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(TakeFieldTest, CutsOneFieldOffTheFront) {
  const FieldCase& c = GetParam();
  std::string_view line = c.line;
  // No case expects this text, so a TakeField that forgot to set the field would fail even where
  // an empty field is due.
  std::string_view field = "untouched";
  TakeField(line, ';', field);
  EXPECT_EQ(field, c.field);
  EXPECT_EQ(line, c.rest);
}

// Two cases show where quoting starts and ends. In BlankBeforeQuote the first byte is a blank, so
// the line is cut as an unquoted field: the trim drops the blank, the last quote goes and the
// first stays. In NoQuoteSeparatorPair a blank stands between quote and separator, so the field
// runs to the end of the line. The lambda turns each name into part of a test name, so names must
// be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeFieldTest,
    testing::Values(FieldCase{"Plain", "a;b;c", "a", "b;c"}, FieldCase{"Last", "c", "c", ""},
                    FieldCase{"Empty", "", "", ""}, FieldCase{"EmptyFirst", ";x", "", "x"},
                    FieldCase{"EmptyQuoted", "\"\";x", "", "x"},
                    FieldCase{"OneQuote", "\"", "", ""}, FieldCase{"TwoQuotes", "\"\"", "", ""},
                    FieldCase{"QuotedToEnd", "\"abc\"", "abc", ""},
                    FieldCase{"SeparatorInQuotes", "\"a;b\";c", "a;b", "c"},
                    FieldCase{"DoubledQuotesKept", "\"x\"\"y\";z", "x\"\"y", "z"},
                    FieldCase{"BlanksInsideQuotes", "\" a \";", "a ", ""},
                    FieldCase{"BlankBeforeQuote", " \"abc\";", "\"abc", ""},
                    FieldCase{"NoQuoteSeparatorPair", "\"abc\" ;d", "abc\" ;d", ""},
                    FieldCase{"Trimmed", "  x  ", "x", ""},
                    FieldCase{"BlanksOnly", "   ;y", "", "y"},
                    FieldCase{"ControlBytesTrimmed", "\t\x01x\x1f;y", "x", "y"},
                    FieldCase{"TrailingQuoteDropped", "ab\";c", "ab", "c"},
                    FieldCase{"HighBytesKept", "\xe4\xf6\xfc\xdf;x", "\xe4\xf6\xfc\xdf", "x"},
                    FieldCase{"NulByteKept", std::string("a\0b;c", 5), std::string("a\0b", 3), "c"},
                    FieldCase{"QuoteInsideUnquoted", "a\"b;c", "a\"b", "c"}),
    [](const testing::TestParamInfo<FieldCase>& param) { return std::string(param.param.name); });

// The third call uses up the line; the fourth and fifth find it empty and still give a field each.
TEST(TakeField, TakesFieldsOneAfterAnotherThenGivesEmptyOnes) {
  EXPECT_EQ(Fields("a;\"b;1\";  c ", 5), (std::vector<std::string>{"a", "b;1", "c", "", ""}));
}

TEST(TakeField, HonoursAnotherSeparator) {
  EXPECT_EQ(Fields("\"a,b\",c;d", 2, ','), (std::vector<std::string>{"a,b", "c;d"}));
}

// The reader keeps its default read size, far above these texts, so that `piece` alone makes the
// reads short.
std::vector<std::string> ReadAllLines(const std::string& bytes, std::size_t piece) {
  FakeSource source(bytes, {piece});
  TextReader reader(source);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextReader, SplitsLinesAsTheListFileIsRead) {
  // The literals are split after \x1a because a following a or b would be read as another hex
  // digit. The NUL case gives its length, as the text would otherwise end at the first NUL.
  const std::vector<LineCase> table = {
      {"Empty", "", {}},
      {"LineFeeds", "a\nb", {"a", "b"}},
      {"FinalLineEndChangesNothing", "a\nb\n", {"a", "b"}},
      {"CarriageReturnLineFeed", "a\r\nb\r\n", {"a", "b"}},
      {"Mixed", "a\r\nb\nc", {"a", "b", "c"}},
      {"EmptyLastLine", "a\n\n", {"a", ""}},
      {"LoneCarriageReturnDropped", "a\rb\r\r\nc\r", {"ab", "c"}},
      {"OnlyCarriageReturns", "\r\r\n", {""}},
      {"CtrlZFirstEndsInput",
       "\x1a"
       "a\nb\n",
       {}},
      {"CtrlZAtLineStartEndsInput",
       "a\n\x1a"
       "b\n",
       {"a"}},
      {"CtrlZInsideLineIsAByte",
       "a\x1a"
       "b\nc",
       {"a\x1a"
        "b",
        "c"}},
      {"NulBytesKept", std::string("a\0b\n\0", 5), {std::string("a\0b", 3), std::string("\0", 1)}},
  };
  for (const LineCase& c : table) {
    // The whole text in one go first, as the plain case to compare the short reads with.
    EXPECT_EQ(Lines(c.bytes), c.lines) << c.name;
    // Short reads make lines and CR LF pairs span refills.
    for (const std::size_t piece : {1, 2, 3, 7}) {
      EXPECT_EQ(ReadAllLines(c.bytes, piece), c.lines) << c.name << ", reads of " << piece;
    }
  }
}

// After AtEnd() has said the input ended at a 26, ReadLine() gives an empty
// line and takes nothing, however the bytes arrived.
TEST(TextReader, ReadsNothingPastACtrlZThatEndedTheInput) {
  const std::string bytes =
      "a\n\x1a"
      "rest;of;it\nmore\n";
  for (const std::size_t piece : {1, 2, 3, 64}) {
    FakeSource source(bytes, {piece});
    TextReader reader(source);
    ASSERT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "a");
    ASSERT_TRUE(reader.AtEnd());
    // ReadLine asks AtEnd before it moves on, so the 26 stays the next byte and the AtEnd below
    // sees it again.
    EXPECT_EQ(reader.ReadLine(), "") << "reads of " << piece;
    EXPECT_TRUE(reader.AtEnd());
    // The 26 is the third byte, so reading must stop with the read that brings it. Reads of 2 stop
    // at offset 4, which is 3 + 2 - 1; one more read would give 6 and fail.
    EXPECT_LE(source.Offset(), 3 + piece - 1) << "reads of " << piece;
  }
}

TEST(Cut, DropsTheLastSlashAndWhatFollows) {
  const std::pair<const char*, const char*> table[] = {
      {"a/b/c", "a/b"}, {"a/b", "a"}, {"a", ""},       {"a/b/", "a/b"},
      {"/x", ""},       {"", ""},     {"a\\b\\c", ""},
  };
  for (const auto& [path, left] : table) EXPECT_EQ(Cut(path), left) << path;
}

TEST(SavedLine, JoinsTheShownCellsAsTheyStand) {
  EXPECT_EQ(SavedLine({}), ";;;;;;;\r\n");
  const std::vector<std::string> cells = {"a", "b;c", "\"d\"", "", "", "", "", "/x/y", "unseen"};
  EXPECT_EQ(SavedLine(cells), "a;b;c;\"d\";;;;;/x/y\r\n");
  CellGrid liste = reference::WindowGrid();
  liste.SetCell(7, 1, "p");
  EXPECT_EQ(SavedText(liste), ";;;;;;;\r\n;;;;;;;p\r\n;;;;;;;\r\n;;;;;;;\r\n;;;;;;;\r\n");
}

}  // namespace
}  // namespace listtrim::reference
