#include "core/steps/list_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/steps/step_progress.h"
#include "tests/support/error_text.h"
#include "tests/support/fake_source.h"
#include "tests/support/reference.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

using testing_support::ErrorText;
using testing_support::FakeSource;
using testing_support::TempFolder;
using testing_support::WriteFile;

CellGrid MakeListe() { return reference::WindowGrid(); }

// The shown part of a grid: its rows up to RowCount, eight columns each.
std::vector<std::vector<std::string>> Shown(const CellGrid& grid) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < grid.RowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < 8; ++c) rows.back().emplace_back(grid.Cell(c, r));
  }
  return rows;
}

class LoadListTest : public testing::Test {
 protected:
  // Every call overwrites the same file but keeps the grid, so a second Load in a test runs over
  // what the first one left.
  std::string Load(const std::string& bytes) {
    WriteFile(folder_ / "list.csv", bytes);
    return ErrorText([&] { LoadList(liste_, folder_ / "list.csv"); });
  }

  TempFolder folder_;
  CellGrid liste_ = MakeListe();
};

TEST_F(LoadListTest, ReadsEveryLineIntoARowWithTheHeaderFixed) {
  // The semicolon inside the quotes does not split the field, and the blanks around x and y are
  // dropped.
  ASSERT_EQ(Load("Name;Ort;\"Pfad\"\r\n\"M\xfcller; Karl\";K\xf6ln;/a/b\r\n  x ; y\n"), "no error");
  EXPECT_EQ(liste_.RowCount(), 3);
  EXPECT_EQ(liste_.FixedRows(), 1);
  EXPECT_EQ(liste_.Cell(0, 0), "Name");
  EXPECT_EQ(liste_.Cell(2, 0), "Pfad");
  EXPECT_EQ(liste_.Cell(0, 1), "M\xfcller; Karl");
  EXPECT_EQ(liste_.Cell(1, 1), "K\xf6ln");
  EXPECT_EQ(liste_.Cell(0, 2), "x");
  EXPECT_EQ(liste_.Cell(1, 2), "y");
  // The load changes only the last two widths; the first six equal those of a new grid.
  const int widths[] = {120, 120, 120, 120, 120, 120, 50, 400};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(liste_.ColWidth(c), widths[c]) << c;
}

TEST_F(LoadListTest, FinalLineEndAndLineEndKindsDoNotMatter) {
  ASSERT_EQ(Load("h1;h2\na;b\r\nc;d"), "no error");
  const auto without = Shown(liste_);
  ASSERT_EQ(Load("h1;h2\r\na;b\nc;d\r\n"), "no error");
  EXPECT_EQ(Shown(liste_), without);
  EXPECT_EQ(liste_.RowCount(), 3);
}

TEST_F(LoadListTest, AnEmptyLastLineGivesAnEmptyRow) {
  // The last line end closes a third, empty line. In contrast, the one after "a;b" only ends its
  // line and adds no row of its own.
  ASSERT_EQ(Load("h\na;b\n\n"), "no error");
  ASSERT_EQ(liste_.RowCount(), 3);
  EXPECT_EQ(Shown(liste_)[2], std::vector<std::string>(8, ""));
}

// A line's fields after the eighth can never be shown, cut or saved, so a
// load stores none of them; it empties columns 8 to 41 as storing them
// would have, and leaves texts stored beyond column 41 alone.
TEST_F(LoadListTest, StoresTheShownColumnsAndEmptiesTheRestOfFortyTwo) {
  liste_.SetCell(20, 1, "old twenty");
  liste_.SetCell(42, 1, "old forty-two");
  liste_.SetCell(45, 2, "old forty-five");
  std::string line;
  // The fields run from f0 to f49, so there are texts for columns 42 and 45 too, and the checks
  // below show that they are not stored.
  for (int i = 0; i < 50; ++i) line.append("f").append(std::to_string(i)).append(";");
  ASSERT_EQ(Load("h\n" + line + "\n" + line + "\n"), "no error");
  for (int r = 1; r < 3; ++r) {
    for (int c = 0; c < 8; ++c) EXPECT_EQ(liste_.Cell(c, r), "f" + std::to_string(c)) << c;
    for (int c = 8; c < 42; ++c) EXPECT_EQ(liste_.Cell(c, r), "") << c;
  }
  EXPECT_EQ(liste_.Cell(42, 1), "old forty-two");
  EXPECT_EQ(liste_.Cell(45, 2), "old forty-five");
  // A column emptied by the load can be written again, and doing so must not disturb the shown
  // texts of its row.
  liste_.SetCell(30, 1, "set after the load");
  EXPECT_EQ(liste_.Cell(30, 1), "set after the load");
  EXPECT_EQ(liste_.Cell(7, 1), "f7");
}

TEST_F(LoadListTest, ASecondFileReplacesTheRowsItHas) {
  ASSERT_EQ(Load("h\na;1;;;;;;x;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;z41\nb\nc\nd\n"), "no error");
  // Only rows 0 and 1 are replaced. The row count drops from 5 to 2, but the text "d" in row 4
  // remains stored.
  ASSERT_EQ(Load("H\nA\n"), "no error");
  EXPECT_EQ(liste_.RowCount(), 2);
  EXPECT_EQ(Shown(liste_)[1], (std::vector<std::string>{"A", "", "", "", "", "", "", ""}));
  EXPECT_EQ(liste_.Cell(41, 1), "") << "all 42 columns of a loaded row are replaced";
  EXPECT_EQ(liste_.Cell(0, 4), "d") << "rows beyond the list stay stored, unshown";
}

TEST_F(LoadListTest, LoadingTwiceGivesTheSameGrid) {
  const std::string list = "h;i;;;;;;p\na;b;;;;;;x/y\nc;d;;;;;;u/v/w\n";
  ASSERT_EQ(Load(list), "no error");
  const auto once = Shown(liste_);
  CutPathColumn(liste_);  // a cut in between is gone with the rows it cut
  ASSERT_EQ(Load(list), "no error");
  EXPECT_EQ(Shown(liste_), once);
}

TEST_F(LoadListTest, AOneLineFileFailsToFixItsHeader) {
  // One fixed row needs at least two rows, so the load fails after its only line is already in the
  // grid.
  EXPECT_EQ(Load("only;line\n"), "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein");
  EXPECT_EQ(liste_.RowCount(), 1);
  // A new grid starts with one fixed row; the 0 shows that the load gave it up and failed before
  // fixing it again.
  EXPECT_EQ(liste_.FixedRows(), 0);
  EXPECT_EQ(liste_.Cell(1, 0), "line");
  EXPECT_EQ(liste_.ColWidth(7), 120) << "the widths are not set after the failure";
}

TEST_F(LoadListTest, AnEmptyFileLeavesTheRows) {
  ASSERT_EQ(Load("h\na\nb\n"), "no error");
  // The leading \x1a ends the input at once, so no line is read, and the three rows from before
  // are enough to fix the header.
  EXPECT_EQ(Load("\x1a"
                 "ignored\n"),
            "no error");
  EXPECT_EQ(liste_.RowCount(), 3);
  EXPECT_EQ(liste_.Cell(0, 2), "b");
  // With a single row left, even an empty file fails, because the load still tries to fix the
  // header afterwards.
  liste_.SetRowCount(1);
  EXPECT_EQ(Load(""), "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein");
}

TEST_F(LoadListTest, AMissingFileChangesNothing) {
  liste_.SetCell(0, 1, "kept");
  EXPECT_EQ(ErrorText([&] { LoadList(liste_, folder_ / "missing.csv"); }), "Datei nicht gefunden");
  // A missing folder gives a different text from a missing file in an existing folder.
  EXPECT_EQ(ErrorText([&] { LoadList(liste_, folder_ / "no/list.csv"); }), "Ungültiger Dateiname");
  EXPECT_EQ(liste_.RowCount(), 5);
  EXPECT_EQ(liste_.FixedRows(), 1);
  EXPECT_EQ(liste_.Cell(0, 1), "kept");
}

TEST(LoadList, AReadFailingPartWayKeepsTheRowsReadSoFar) {
  CellGrid liste = MakeListe();
  for (int r = 0; r < 5; ++r) liste.SetCell(0, r, "old " + std::to_string(r));
  // The read after the last line's first bytes fails.
  const std::string_view bytes = "h;x\na;b\nc;d\nunfinished";
  // The last argument places the failure behind the final byte. Three lines are complete by then
  // and fill rows 0 to 2; "unfinished" has no line end and is never stored.
  FakeSource source(bytes, {}, bytes.size());
  EXPECT_EQ(ErrorText([&] { LoadList(liste, source); }), "E/A-Fehler 30");
  EXPECT_EQ(liste.RowCount(), 4) << "the row count stays as last written";
  // Fixing the header and setting the widths come after the last line, so neither has happened
  // here.
  EXPECT_EQ(liste.FixedRows(), 0);
  EXPECT_EQ(liste.Cell(0, 2), "c");
  EXPECT_EQ(liste.Cell(0, 3), "old 3") << "the failed line's row keeps its old text";
  EXPECT_EQ(liste.ColWidth(7), 120);
}

// The grid's rows are counted in an int; a list with more lines than that
// ends with an error of its own and keeps the rows read, as a failed read
// would. A low limit stands in for the real one.
TEST(LoadList, AListWithMoreLinesThanTheGridTakesFailsClearly) {
  struct Case {
    const char* error;
    int lines;
    int rows;
  };
  // With a limit of 3, a list of three lines still loads; the fourth line brings the error, and
  // nothing is written to row 3.
  const Case table[] = {
      {"no error", 2, 2},
      {"no error", 3, 3},
      {"Die Liste hat zu viele Zeilen", 4, 3},
      {"Die Liste hat zu viele Zeilen", 9, 3},
  };
  for (const Case& c : table) {
    CellGrid liste = MakeListe();
    for (int r = 0; r < 5; ++r) liste.SetCell(0, r, "old");
    std::string bytes;
    for (int i = 0; i < c.lines; ++i) bytes += "line " + std::to_string(i) + ";x\n";
    FakeSource source(bytes);
    EXPECT_EQ(ErrorText([&] { LoadList(liste, source, nullptr, 3); }), c.error) << c.lines;
    EXPECT_EQ(liste.RowCount(), c.rows) << c.lines;
    EXPECT_EQ(liste.Cell(0, 2), c.lines > 2 ? "line 2" : "old") << c.lines;
    EXPECT_EQ(liste.Cell(0, 3), "old") << c.lines;
    // The width of column 7 tells whether the load reached its end: 400 after success, 120 after
    // the error.
    EXPECT_EQ(liste.ColWidth(7), c.error == std::string("no error") ? 400 : 120) << c.lines;
  }
}

// Remembers every report; says stop at report number `stopAt` (from 1).
class RecordingProgress : public StepProgress {
 public:
  // With 0 it never says stop, because the count compared in Report is already at least 1.
  explicit RecordingProgress(std::size_t stopAt = 0) : stopAt_(stopAt) {}
  bool Report(std::uint64_t done, std::uint64_t total) override {
    reports.emplace_back(done, total);
    // The report is stored before the comparison, so the one that says stop is counted too. Only
    // that one returns false; a step that carries on hears true again.
    return reports.size() != stopAt_;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;

 private:
  std::size_t stopAt_;
};

// Each line has eight fields, which puts the path in column 7.
std::string NumberedLines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += "z" + std::to_string(i) + ";a;b;c;d;e;f;/p/" + std::to_string(i) + "\n";
  return bytes;
}

TEST(LoadList, ReportsTheBytesReadAndEndsWithTheWhole) {
  CellGrid liste = MakeListe();
  const std::string bytes = NumberedLines(10000);
  FakeSource source(bytes, {4096});
  RecordingProgress progress;
  LoadList(liste, source, &progress);
  ASSERT_GE(progress.reports.size(), 3u);
  // Equal neighbours are allowed: a report may come without new bytes, but the count must not go
  // back.
  for (std::size_t i = 1; i < progress.reports.size(); ++i) {
    EXPECT_LE(progress.reports[i - 1].first, progress.reports[i].first);
  }
  EXPECT_EQ(progress.reports.back(), std::make_pair(source.Size(), source.Size()));
  EXPECT_EQ(liste.RowCount(), 10000);
}

// Everything a grid holds: counts, widths and the stored texts of its first
// rows and columns, shown or not.
struct GridState {
  int rowCount;
  int fixedRows;
  std::vector<int> widths;
  std::vector<std::string> texts;
  bool operator==(const GridState&) const = default;
};

// `rows` may exceed RowCount, so that texts stored past the last row are compared as well. The 46
// columns reach beyond the 42 that a load replaces.
GridState StateOf(const CellGrid& grid, int rows) {
  GridState state{grid.RowCount(), grid.FixedRows(), {}, {}};
  for (int c = 0; c < grid.ColCount(); ++c) state.widths.push_back(grid.ColWidth(c));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 46; ++c) state.texts.emplace_back(grid.Cell(c, r));
  }
  return state;
}

// Told to stop, a load takes itself back: the grid is as it was before,
// wherever the stop comes, without an error of its own.
TEST(LoadList, StoppedLeavesTheGridAsItWas) {
  for (const std::size_t stopAt : {1u, 2u, 3u}) {
    SCOPED_TRACE(stopAt);
    CellGrid liste = MakeListe();
    FakeSource first("h;i\na;b\nc;/d/e\n");
    LoadList(liste, first);
    liste.SetCell(44, 1, "beyond forty-two");
    // Row 5000 lies past the three rows of the first list but inside the 10000 lines of the
    // second, so an undone load has to bring this text back.
    liste.SetCell(0, 5000, "past the rows");
    const GridState state = StateOf(liste, 9000);
    const std::string bytes = NumberedLines(10000);
    FakeSource source(bytes, {4096});
    RecordingProgress progress(stopAt);  // the first report comes before line 0
    EXPECT_EQ(ErrorText([&] { LoadList(liste, source, &progress); }), "Abgebrochen");
    EXPECT_EQ(progress.reports.size(), stopAt);
    // EXPECT_TRUE keeps a failure short; EXPECT_EQ could print the 9000 times 46 texts of both
    // states.
    EXPECT_TRUE(StateOf(liste, 9000) == state);
  }
}

TEST(CutPathColumn, ReportsRowsAndRunsToItsEndWhenToldToStop) {
  CellGrid liste = MakeListe();
  liste.SetRowCount(9000);
  for (int r = 1; r < 9000; ++r) liste.SetCell(7, r, "a/b");
  // The very first report says stop, yet the cut has to reach the last row, since half a cut
  // column would be hard to tell from a whole one.
  RecordingProgress progress(1);
  CutPathColumn(liste, &progress);
  EXPECT_EQ(liste.Cell(7, 8999), "a");
  ASSERT_FALSE(progress.reports.empty());
  EXPECT_EQ(progress.reports.back(), std::make_pair(std::uint64_t{9000}, std::uint64_t{9000}));
}

TEST(CutPathColumn, CutsColumnSevenUnderTheHeaderAtTheLastSlash) {
  struct Case {
    const char* before;
    const char* after;
  };
  // What stays is the text before the last slash. Without a slash nothing stays, and a backslash
  // does not count as one: "a/b/" loses only its final slash, "//" keeps the first.
  const Case table[] = {
      {"a/b/c", "a/b"}, {"a/b/", "a/b"}, {"/x", ""},  {"plain", ""},
      {"", ""},         {"a\\b\\c", ""}, {"//", "/"}, {"\xe4/\xf6", "\xe4"},
  };
  CellGrid liste = MakeListe();
  // One row more than the table has, for the header; row r therefore holds entry r - 1.
  liste.SetRowCount(static_cast<int>(std::size(table)) + 1);
  liste.SetCell(7, 0, "Pfad/Datei");
  for (int r = 1; r < liste.RowCount(); ++r) {
    liste.SetCell(7, r, table[r - 1].before);
    liste.SetCell(6, r, "six/6");
    liste.SetCell(8, r, "eight/8");
  }
  CutPathColumn(liste);
  EXPECT_EQ(liste.Cell(7, 0), "Pfad/Datei");
  for (int r = 1; r < liste.RowCount(); ++r) {
    EXPECT_EQ(liste.Cell(7, r), table[r - 1].after) << table[r - 1].before;
    EXPECT_EQ(liste.Cell(6, r), "six/6");
    EXPECT_EQ(liste.Cell(8, r), "eight/8");
  }
}

TEST(CutPathColumn, EachClickTakesOneMoreSegment) {
  CellGrid liste = MakeListe();
  liste.SetCell(7, 1, "a/b/c");
  // Row 5 is the first one past the five rows of a new grid: stored, but not part of the list, so
  // no cut may touch it.
  liste.SetCell(7, 5, "beyond/the/rows");
  std::vector<std::string> seen;
  for (int click = 0; click < 3; ++click) {
    CutPathColumn(liste);
    seen.emplace_back(liste.Cell(7, 1));
  }
  // The third cut finds "a" without a slash and empties the cell.
  EXPECT_EQ(seen, (std::vector<std::string>{"a/b", "a", ""}));
  EXPECT_EQ(liste.Cell(7, 5), "beyond/the/rows");
  EXPECT_EQ(liste.RowCount(), 5);
}

}  // namespace
}  // namespace listtrim
