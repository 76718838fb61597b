#include "platform/clipboard_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/qt_printers.h"
#include "tests/support/reference.h"

namespace listtrim {
namespace {

struct Block {
  const char* name;
  // Both ends are included: 1, 1, 2, 2 covers two columns by two rows.
  int left, top, right, bottom;
  const char16_t* text;
};

void PrintTo(const Block& b, std::ostream* out) { *out << b.name; }

class ClipboardTextTest : public testing::TestWithParam<Block> {
 protected:
  ClipboardTextTest() {
    grid.SetCell(0, 0, "Name");
    grid.SetCell(1, 0, "Ort");
    grid.SetCell(2, 0, "Pfad");
    grid.SetCell(0, 1, "M\xfcller");         // Windows-1252
    grid.SetCell(1, 1, "K\xc3\xb6ln");       // UTF-8
    grid.SetCell(2, 1, "C:/a/b;\x84x\x93");  // Windows-1252 quotes, a semicolon
    grid.SetCell(1, 2, "Bonn");              // (0, 2) never written
    grid.SetCell(2, 2, "x");
    grid.SetCell(9, 1, "versteckt");
  }
  CellGrid grid = reference::WindowGrid();
};

TEST_P(ClipboardTextTest, TabsBetweenCellsAndLineFeedsBetweenRows) {
  const Block& b = GetParam();
  EXPECT_EQ(ClipboardText(grid, b.left, b.top, b.right, b.bottom), QString::fromUtf16(b.text));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ClipboardTextTest,
    testing::Values(Block{"one_cell_cp1252", 0, 1, 0, 1, u"Müller"},
                    Block{"one_cell_utf8", 1, 1, 1, 1, u"Köln"},
                    Block{"empty_cell", 0, 2, 0, 2, u""},
                    Block{"row_with_empty_first_cell", 0, 2, 2, 2, u"\tBonn\tx"},
                    Block{"block", 1, 1, 2, 2, u"Köln\tC:/a/b;„x“\nBonn\tx"},
                    Block{"with_header", 0, 0, 2, 2,
                          u"Name\tOrt\tPfad\nMüller\tKöln\tC:/a/b;„x“\n\tBonn\tx"},
                    Block{"column", 2, 0, 2, 2, u"Pfad\nC:/a/b;„x“\nx"},
                    Block{"any_stored_column", 9, 1, 9, 1, u"versteckt"}),
    [](const testing::TestParamInfo<Block>& param) { return std::string(param.param.name); });

TEST(ClipboardTextLongCellTest, CopiesAllOfACellFarBeyondWhatIsDrawn) {
  CellGrid grid = reference::WindowGrid();
  std::string utf8 = "Anfang ";
  while (utf8.size() < 100'000) utf8 += "\xe2\x82\xac";  // euro signs
  grid.SetCell(0, 0, utf8);
  grid.SetCell(1, 0, std::string(20'000, '\xfc') + "Ende");
  grid.SetCell(0, 1, "a");

  const QString text = ClipboardText(grid, 0, 0, 1, 1);
  const QStringList rows = text.split(u'\n');
  ASSERT_EQ(rows.size(), 2);
  const QStringList first = rows[0].split(u'\t');
  ASSERT_EQ(first.size(), 2);
  EXPECT_EQ(first[0], QString::fromUtf8(utf8));
  EXPECT_EQ(first[1], QString(20'000, QChar(u'ü')) + QStringLiteral("Ende"));
  EXPECT_EQ(rows[1], QStringLiteral("a\t"));
}

}  // namespace
}  // namespace listtrim
