/*
 * Pins how one field is cut off the front of a line: the line view moves past the field and its
 * separator, and the field view receives the content, trimmed or unquoted. A table of named cases
 * feeds one parameterised test, each case giving the field and what is left of the line. Two plain
 * tests cover repeated calls on the same view and a separator other than the semicolon.
 */
#include "core/take_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace listtrim {
namespace {

struct FieldCase {
  const char* name;
  std::string line;
  std::string field;
  std::string rest;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class TakeFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(TakeFieldTest, CutsOneFieldOffTheFront) {
  const FieldCase& c = GetParam();
  std::string_view line = c.line;
  // The start value proves that the field is overwritten even when it comes out empty.
  std::string_view field = "untouched";
  TakeField(line, ';', field);
  EXPECT_EQ(field, c.field);
  EXPECT_EQ(line, c.rest);
}

// A quoted field ends only at a quote directly followed by the separator. In NoQuoteSeparatorPair
// a blank stands between them, so the field runs to the end of the line and takes ";d" with it.
// The names become part of the test names, so they must be unique and without blanks.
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

// Five calls on three fields: once the line is used up, further calls give empty fields instead of
// failing.
TEST(TakeField, TakesFieldsOneAfterAnotherThenGivesEmptyOnes) {
  std::string_view line = "a;\"b;1\";  c ";
  std::vector<std::string> fields;
  for (int i = 0; i < 5; ++i) {
    std::string_view field;
    TakeField(line, ';', field);
    fields.emplace_back(field);
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "b;1", "c", "", ""}));
  EXPECT_TRUE(line.empty());
}

TEST(TakeField, HonoursAnotherSeparator) {
  std::string_view line = "\"a,b\",c;d";
  std::string_view field;
  TakeField(line, ',', field);
  EXPECT_EQ(field, "a,b");
  TakeField(line, ',', field);
  EXPECT_EQ(field, "c;d");
}

}  // namespace
}  // namespace listtrim
