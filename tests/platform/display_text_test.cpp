#include "platform/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/list/cell_grid.h"
#include "core/steps/cell_search.h"
#include "platform/find_query.h"
#include "tests/support/qt_printers.h"
#include "tests/support/reference.h"

namespace listtrim {
namespace {

struct DisplayCase {
  const char* name;
  std::string_view bytes;
  std::u16string_view shown;
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class DisplayTextTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTextTest, ShowsBytesAsUtf8OrElseWindows1252) {
  const DisplayCase& c = GetParam();
  // Not QString::fromUtf16, which would take a leading U+FEFF for a byte
  // order mark and drop it.
  EXPECT_EQ(DisplayText(c.bytes), QString(reinterpret_cast<const QChar*>(c.shown.data()),
                                          static_cast<qsizetype>(c.shown.size())));
}

using namespace std::literals;

INSTANTIATE_TEST_SUITE_P(
    Cells, DisplayTextTest,
    testing::Values(DisplayCase{"empty", "", u""},
                    DisplayCase{"ascii", "Name;Ort 12", u"Name;Ort 12"},
                    DisplayCase{"nul_byte_kept", "a\0b"sv, u"a\0b"sv},
                    DisplayCase{"utf8_umlauts",
                                "M\xc3\xbcller, Stra\xc3\x9f"
                                "e",
                                u"Müller, Straße"},
                    DisplayCase{"utf8_euro", "\xe2\x82\xac 5", u"€ 5"},
                    DisplayCase{"utf8_bom_stays", "\xef\xbb\xbfName", u"\uFEFFName"},
                    DisplayCase{"cp1252_umlaut", "M\xfcller", u"Müller"},
                    DisplayCase{"cp1252_euro", "\x80", u"€"},
                    DisplayCase{"cp1252_quotes_and_dash", "\x84ja\x93 \x96 \x85", u"„ja“ – …"},
                    DisplayCase{"cp1252_undefined_bytes", "\x81\x8d\x8f\x90\x9d",
                                u"\u0081\u008D\u008F\u0090\u009D"},
                    DisplayCase{"cp1252_latin1_half", "\xa0\xc4\xdf\xff", u"\u00A0Äßÿ"},
                    // One invalid byte makes the whole text Windows-1252, also the part
                    // that would be valid UTF-8.
                    DisplayCase{"utf8_then_cp1252", "\xc3\xbc\xfc", u"Ã¼ü"},
                    DisplayCase{"truncated_sequence", "ab\xc3", u"abÃ"},
                    DisplayCase{"lone_continuation", "\xbc", u"¼"},
                    DisplayCase{"overlong_slash", "\xc0\xaf", u"À¯"},
                    DisplayCase{"encoded_surrogate", "\xed\xa0\x80", u"í\u00A0€"},
                    DisplayCase{"above_unicode", "\xf4\x90\x80\x80", u"ô\u0090€€"}),
    [](const testing::TestParamInfo<DisplayCase>& param) { return std::string(param.param.name); });

TEST(DisplayText, ShowsOnlyTheStartOfAHugeCellWithoutBreakingACharacter) {
  std::string utf8 = "x";
  while (utf8.size() < 3 * kShownBytes) utf8 += "\xe2\x82\xac";  // euro signs
  const QString shown = DisplayText(utf8);
  EXPECT_LE(shown.size(), static_cast<qsizetype>(kShownBytes));
  EXPECT_GT(shown.size(), static_cast<qsizetype>(kShownBytes / 3 - 2));
  EXPECT_EQ(shown.count(QChar(u'\u20AC')), shown.size() - 1) << "still read as UTF-8";

  // NOLINTNEXTLINE(bugprone-string-constructor): a 50 MB cell on purpose
  const std::string cp1252(50'000'000, '\xfc');
  EXPECT_EQ(DisplayText(cp1252), QString(kShownBytes, QChar(u'\u00FC')));
}

// The find reads a cell by the same rule as the screen: the text a cell
// shows, sought as it stands, finds that cell. Were the two to differ on
// whether some bytes are UTF-8, the text would be sought in the bytes of
// the other encoding and not found. Bytes at the edges of what UTF-8
// allows, each between two letters.
TEST(DisplayText, TheFindFindsTheTextTheScreenShows) {
  using namespace std::literals;
  const std::string_view edges[] = {
      "\xc2\x80"sv,
      "\xc1\xbf"sv,
      "\xdf\xbf"sv,
      "\xe0\xa0\x80"sv,
      "\xe0\x9f\xbf"sv,
      "\xed\x9f\xbf"sv,
      "\xed\xa0\x80"sv,
      "\xed\xbf\xbf"sv,
      "\xee\x80\x80"sv,
      "\xef\xbf\xbe"sv,
      "\xef\xbf\xbf"sv,
      "\xef\xbb\xbf"sv,
      "\xf0\x90\x80\x80"sv,
      "\xf0\x8f\xbf\xbf"sv,
      "\xf4\x8f\xbf\xbf"sv,
      "\xf4\x90\x80\x80"sv,
      "\xf5\x80\x80\x80"sv,
      "\xc3"sv,
      "\xe2\x82"sv,
      "\x80\xbf"sv,
      "\x81\x8d\x8f\x90\x9d"sv,
      "\xfe\xff"sv,
      "\0"sv,
  };
  for (const std::string_view edge : edges) {
    const std::string cell = "a" + std::string(edge) + "b";
    CellGrid grid = reference::WindowGrid();
    grid.SetCell(3, 1, cell);
    const QString shown = DisplayText(cell);
    EXPECT_EQ(FindCell(grid, FindQuery(shown, true), 1, 8, std::nullopt), (CellPlace{3, 1}))
        << testing::PrintToString(cell) << " shown as " << shown.toStdString();
  }
}

}  // namespace
}  // namespace listtrim
