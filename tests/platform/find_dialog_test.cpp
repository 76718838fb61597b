#include "platform/find_dialog.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/display_text.h"
#include "platform/find_query.h"
#include "tests/support/qt_printers.h"
#include "tests/support/reference.h"

namespace listtrim {

// Kept out of the unnamed namespace, because argument-dependent lookup would not find it there for
// a type declared outside it.
void PrintTo(const CellPlace& place, std::ostream* out) {
  *out << "(col " << place.col << ", row " << place.row << ')';
}

namespace {

// A list as after a load: the header in row 0, the body under it.
void Fill(CellGrid& grid, const std::vector<std::vector<std::string>>& rows) {
  // The count includes the header. Only the cells given are written below; shorter rows leave
  // their other cells as they were.
  grid.SetRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      grid.SetCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    }
  }
}

class FindDialogTest : public testing::Test {
 protected:
  FindDialogTest() {
    Fill(liste.Cells(), {{"Name", "Pfad"},
                         {"M\xfcller", "C:/daten/anna"},  // Windows-1252
                         {"Stra\xc3\x9f"
                          "e",
                          "/home/BERND/x"},  // UTF-8
                         {"\x80 5", "c:/Daten/zweite"},
                         {"Schmidt", "/home/bernd/y"}});
    // The cells were written directly into the grid's store, so the view is refreshed before the
    // tests use its model.
    liste.Refresh();
    liste.resize(400, 100);
    window.resize(500, 200);
    window.show();
  }

  // The current cell as (column, grid row), if any.
  std::optional<CellPlace> Current() const {
    const QModelIndex index = liste.currentIndex();
    if (!index.isValid()) return std::nullopt;
    // The model leaves out the header: its row 0 is grid row 1.
    return CellPlace{index.column(), index.row() + 1};
  }

  void SetCurrent(std::optional<CellPlace> place) {
    // An empty place gives an invalid index, which clears the current cell.
    liste.setCurrentIndex(place ? liste.model()->index(place->row - 1, place->col) : QModelIndex());
  }

  QWidget window;
  TStringGrid liste = reference::WindowGrid<TStringGrid>(&window);
  TFindDialog find{&liste, &window};
};

struct FindCase {
  const char* name;
  const char* text;  // UTF-8
  bool matchCase;
  std::optional<CellPlace> from;
  std::optional<CellPlace> found;  // nothing: "Nicht gefunden."
};

TEST_F(FindDialogTest, FindsByWhatTheCellsShow) {
  // The current cell is tried last. From (1, 1), "daten" with case kept passes over "Daten" in row
  // 3 and comes back to (1, 1). "Ã" is byte 0xC3 in Windows-1252, which also begins the UTF-8 "ß"
  // in row 2, but that cell shows no "Ã" and must not match.
  const FindCase table[] = {
      {"first_match_from_no_cell", "daten", false, std::nullopt, CellPlace{1, 1}},
      {"after_the_current_cell", "daten", false, CellPlace{1, 1}, CellPlace{1, 3}},
      {"wraps_round", "daten", false, CellPlace{1, 3}, CellPlace{1, 1}},
      {"case_kept", "daten", true, CellPlace{1, 1}, CellPlace{1, 1}},
      {"case_kept_upper", "BERND", true, std::nullopt, CellPlace{1, 2}},
      {"case_ignored", "BERND", false, CellPlace{1, 2}, CellPlace{1, 4}},
      {"windows_1252_umlaut", "müller", false, std::nullopt, CellPlace{0, 1}},
      {"windows_1252_umlaut_other_case", "MÜLLER", false, std::nullopt, CellPlace{0, 1}},
      {"windows_1252_umlaut_case_kept", "MÜLLER", true, std::nullopt, std::nullopt},
      {"utf8_sharp_s", "straße", false, std::nullopt, CellPlace{0, 2}},
      {"windows_1252_euro", "€ 5", true, std::nullopt, CellPlace{0, 3}},
      {"header_not_searched", "Pfad", false, std::nullopt, std::nullopt},
      {"no_match", "nirgends", false, CellPlace{0, 2}, std::nullopt},
      {"bytes_not_shown_alike", "Ã", false, std::nullopt, std::nullopt},
  };
  for (const FindCase& c : table) {
    SetCurrent(c.from);
    // Must come before the click, as the button is disabled while the text is empty.
    find.Text()->setText(QString::fromUtf8(c.text));
    find.MatchCase()->setChecked(c.matchCase);
    QTest::mouseClick(find.Next(), Qt::LeftButton);
    if (c.found) {
      EXPECT_EQ(Current(), c.found) << c.name;
      // The match must be the whole selection, with no earlier match left selected.
      EXPECT_EQ(liste.selectionModel()->selectedIndexes(), QModelIndexList{liste.currentIndex()})
          << c.name;
      EXPECT_EQ(find.Status()->text(), QString()) << c.name;
    } else {
      EXPECT_EQ(Current(), c.from) << c.name;
      EXPECT_EQ(find.Status()->text(), QStringLiteral("Nicht gefunden.")) << c.name;
    }
  }
}

TEST_F(FindDialogTest, IsAGermanDialogThatOpensForTheFirstF3) {
  EXPECT_EQ(find.windowTitle(), QStringLiteral("Suchen"));
  EXPECT_EQ(find.Next()->text(), QStringLiteral("Weitersuchen"));
  EXPECT_EQ(find.MatchCase()->text(), QStringLiteral("Groß-/Kleinschreibung beachten"));
  EXPECT_FALSE(find.isModal());
  EXPECT_FALSE(find.Next()->isEnabled());
  // Nothing to find yet: F3 asks for it.
  find.FindNext();
  EXPECT_TRUE(find.isVisible());
  find.Text()->setText(QStringLiteral("bernd"));
  EXPECT_TRUE(find.Next()->isEnabled());
  // Hidden first, so that the check below can tell whether a successful search opens the dialog
  // again.
  find.hide();
  find.FindNext();
  // Case is not asked for, so "BERND" in row 2 is found before "bernd" in row 4.
  EXPECT_EQ(Current(), (CellPlace{1, 2}));
  EXPECT_FALSE(find.isVisible());
  // No match says so in the dialog, which then shows.
  find.Text()->setText(QStringLiteral("nirgends"));
  find.FindNext();
  EXPECT_TRUE(find.isVisible());
  EXPECT_EQ(find.Status()->text(), QStringLiteral("Nicht gefunden."));
  find.Text()->setText(QStringLiteral("nirgends2"));
  EXPECT_EQ(find.Status()->text(), QString());
}

TEST_F(FindDialogTest, ScrollsToTheMatch) {
  std::vector<std::vector<std::string>> rows(2000, std::vector<std::string>{"x"});
  // Seven empty cells are added so that the target can stand in column 7, far below the part of
  // the list first in view.
  rows[1500].resize(8);
  rows[1500][7] = "ziel";
  Fill(liste.Cells(), rows);
  liste.Refresh();
  ASSERT_TRUE(liste.FindNext(QStringLiteral("ZIEL"), false));
  const QRect cell = liste.visualRect(liste.currentIndex());
  // A partly visible cell is enough.
  EXPECT_TRUE(liste.viewport()->rect().intersects(cell));
}

TEST_F(FindDialogTest, TypingIntoTheGridSearchesNothing) {
  SetCurrent(CellPlace{0, 1});
  liste.setFocus();
  // Qt's item views by default jump to an item beginning with the typed letters, which here would
  // be "Schmidt" in row 4.
  QTest::keyClicks(&liste, QStringLiteral("schmidt"));
  EXPECT_EQ(Current(), (CellPlace{0, 1}));
}

// The query against the shown text itself, over random cells of umlauts,
// sharp s and euro signs in both encodings.
TEST(FindQueryTest, MatchesWhereTheShownTextContainsIt) {
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {
      "a",        "A",        "\xe4",     "\xc4",         "\xdf", "\x80", "/",
      "\xc3\xa4", "\xc3\x84", "\xc3\x9f", "\xe2\x82\xac", "e",    "\xff"};
  const QStringList needles = {QStringLiteral("a"), QStringLiteral("Ä"),  QStringLiteral("ä/"),
                               QStringLiteral("ß"), QStringLiteral("€a"), QStringLiteral("AÄ"),
                               QStringLiteral("ÿ"), QStringLiteral("Ÿ"),  QStringLiteral("e€")};
  for (int round = 0; round < 2000; ++round) {
    CellGrid grid = reference::WindowGrid();
    grid.SetRowCount(2);
    std::string cell;
    for (std::size_t n = random() % 6; n > 0; --n) cell += pieces[random() % pieces.size()];
    grid.SetCell(0, 1, cell);
    const QString shown = DisplayText(cell);
    for (const QString& needle : needles) {
      for (const bool matchCase : {false, true}) {
        const bool expected =
            shown.contains(needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        EXPECT_EQ(FindCell(grid, FindQuery(needle, matchCase), 1, 8, std::nullopt).has_value(),
                  expected)
            << "cell " << shown.toStdString() << ", needle " << needle.toStdString() << ", case "
            << matchCase;
      }
    }
  }
}

}  // namespace
}  // namespace listtrim
