#include "core/steps/cell_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/shown_text.h"
#include "core/steps/list_steps.h"
#include "tests/support/pattern_of.h"
#include "tests/support/reference.h"

namespace listtrim {

// GoogleTest finds PrintTo through the namespace of CellPlace, so it has to stay outside the
// unnamed namespace below; inside it, failures would not print the place this way.
void PrintTo(const CellPlace& place, std::ostream* out) {
  *out << "(col " << place.col << ", row " << place.row << ')';
}

namespace {

using testing_support::PatternOf;

// Using one text for both encodings suits ASCII, whose bytes are the same in UTF-8 and cp1252.
CellQuery Same(std::string_view text, bool matchCase = true) {
  return {PatternOf(text, matchCase), PatternOf(text, matchCase)};
}

// Every kernel the build has, and FindCell itself, which uses one of them.
std::vector<FindKernel> Finders() {
  std::vector<FindKernel> all(FindKernels().begin(), FindKernels().end());
  all.push_back({"FindCell", &FindCell});
  return all;
}

// Row 0 is the header, as after a load.
void Fill(CellGrid& grid, const std::vector<std::vector<std::string>>& rows) {
  // Rows may be shorter than the grid, which leaves their other cells empty, or longer, which
  // stores texts in columns that are not shown.
  grid.SetRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      grid.SetCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    }
  }
}

struct OrderCase {
  const char* name;
  // The current cell; without one the search begins at the first cell under the header.
  std::optional<CellPlace> after;
  std::optional<CellPlace> expected;
};

TEST(FindCell, StartsAfterTheCurrentCellAndWrapsRoundToIt) {
  CellGrid grid = reference::WindowGrid();
  Fill(grid, {{"Pfad", "Pfad"},
              {"x", "/pfad/a", "", "/pfad/b"},
              {"", "", "", "", "", "", "", "/pfad/c"},
              {"y"}});
  const OrderCase table[] = {
      {"from_the_first_cell", std::nullopt, CellPlace{1, 1}},
      {"next_in_the_row", CellPlace{1, 1}, CellPlace{3, 1}},
      {"next_row", CellPlace{3, 1}, CellPlace{7, 2}},
      {"wraps_past_the_end", CellPlace{7, 2}, CellPlace{1, 1}},
      {"wraps_from_the_last_row", CellPlace{0, 3}, CellPlace{1, 1}},
      {"from_an_empty_cell", CellPlace{5, 2}, CellPlace{7, 2}},
  };
  for (const FindKernel& kernel : Finders()) {
    SCOPED_TRACE(kernel.name);
    for (const OrderCase& c : table) {
      EXPECT_EQ(kernel.find(grid, Same("pfad"), 1, 8, c.after), c.expected) << c.name;
    }
    // The only match is the current cell: found again after a full round.
    EXPECT_EQ(kernel.find(grid, Same("/c"), 1, 8, CellPlace{7, 2}), (CellPlace{7, 2}));
  }
}

TEST(FindCell, LooksOnlyAtWhatTheGridShows) {
  CellGrid grid = reference::WindowGrid();
  std::string longCell(kShownBytes, 'x');
  longCell += "tail";
  Fill(grid, {{"kopf"},
              {"ab", "cd", "", "", "", "", "", "", "verborgen"},
              {longCell},
              {"M\xfcller", "M\xc3\xbcller"},
              {"", "", "", "", "", "", "", "pfad/weg"}});
  grid.SetRowCount(6);  // a shown row without texts
  CutPathColumn(grid);  // what it takes off a path is no longer shown
  struct Case {
    const char* name;
    CellQuery query;
    std::optional<CellPlace> expected;
  };
  const Case table[] = {
      {"header_row_not_searched", Same("kopf"), std::nullopt},
      {"no_match_across_cells", Same("bc"), std::nullopt},
      {"hidden_column", Same("verborgen"), std::nullopt},
      {"cut_off_path", Same("weg"), std::nullopt},
      {"rest_of_a_cut_path", Same("pfad"), CellPlace{7, 4}},
      {"beyond_the_shown_bytes", Same("tail"), std::nullopt},
      {"shown_part_of_a_long_cell", Same("xx"), CellPlace{0, 2}},
      // The same umlaut in both encodings, each pattern only where it applies.
      {"cp1252_cell", {PatternOf("\xc3\xbc"), PatternOf("\xfc")}, CellPlace{0, 3}},
      {"cp1252_pattern_not_in_utf8_cell", {PatternOf("zz"), PatternOf("\xfc")}, CellPlace{0, 3}},
      {"utf8_pattern_not_in_cp1252_cell",
       {PatternOf("\xc3\xbc"), PatternOf("zz")},
       CellPlace{1, 3}},
      {"character_not_in_cp1252", {PatternOf("\xc3\xbc"), BytePattern{{{}}}}, CellPlace{1, 3}},
      {"nothing_sought", {}, std::nullopt},
      {"case_kept", Same("AB"), std::nullopt},
      {"case_ignored", Same("AB", false), CellPlace{0, 1}},
  };
  for (const FindKernel& kernel : Finders()) {
    SCOPED_TRACE(kernel.name);
    for (const Case& c : table) {
      EXPECT_EQ(kernel.find(grid, c.query, 1, 8, std::nullopt), c.expected) << c.name;
    }
  }
}

// Where the choices of `unit` that follow a match ending at one of `ends`
// end in `cell`.
std::vector<std::size_t> Extend(std::string_view cell, const std::vector<std::size_t>& ends,
                                const std::vector<std::string>& unit) {
  // With the cell "aAb", ends {0} and the choices "a" and "aA", the result is {1, 2}. A following
  // unit with the single choice "A" then leaves {2}.
  std::vector<std::size_t> next;
  for (const std::size_t end : ends) {
    for (const std::string& choice : unit) {
      if (cell.substr(end).starts_with(choice)) next.push_back(end + choice.size());
    }
  }
  return next;
}

// Whether `pattern` matches `cell` somewhere, the plain way.
bool Contains(std::string_view cell, const BytePattern& pattern) {
  // Without this line a pattern with no units would match everywhere, because the loop below would
  // leave `ends` as it was.
  if (pattern.units.empty()) return false;
  for (std::size_t at = 0; at <= cell.size(); ++at) {
    std::vector<std::size_t> ends{at};
    for (const auto& unit : pattern.units) ends = Extend(cell, ends, unit);
    if (!ends.empty()) return true;
  }
  return false;
}

std::optional<CellPlace> Reference(const CellGrid& grid, const CellQuery& query, int cols,
                                   std::optional<CellPlace> after) {
  const int first = grid.FixedRows();
  const int cells = (grid.RowCount() - first) * cols;
  // Cells are numbered row by row from the first row under the header. With one header row and
  // eight columns, the cell (7,2) has number 15, so the search starts at 16.
  const int start = after ? (after->row - first) * cols + after->col + 1 : 0;
  // The full round ends on the current cell itself: with 24 cells and start 16, the last step
  // gives (16 + 23) % 24 = 15. A grid without rows under the header never reaches the modulo.
  for (int k = 0; k < cells; ++k) {
    const int i = (start + k) % cells;
    const CellPlace place{i % cols, first + i / cols};
    const std::string_view shown = ShownBytes(grid.Cell(place.col, place.row));
    if (Contains(shown, IsUtf8(shown) ? query.utf8 : query.cp1252)) return place;
  }
  return std::nullopt;
}

// Random small grids of bytes that make both encodings, matches across
// cells and near misses common, against the plain search.
TEST(FindCell, AgreesWithThePlainSearch) {
  std::mt19937 random(12);
  const std::string bytes = "aAb\xc3\xbc\xfc\x80";
  auto pick = [&](std::size_t least, std::size_t most) {
    std::string text(least + random() % (most - least + 1), ' ');
    for (char& c : text) c = bytes[random() % bytes.size()];
    return text;
  };
  auto pattern = [&] {
    BytePattern p;
    const std::size_t units = 1 + random() % 3;
    for (std::size_t u = 0; u < units; ++u) {
      auto& unit = p.units.emplace_back();
      // Up to six choices, so that both ways of finding first bytes run.
      const std::size_t choices = random() % 7;
      for (std::size_t k = 0; k < choices; ++k) unit.push_back(pick(1, 2));
    }
    return p;
  };
  for (int round = 0; round < 3000; ++round) {
    CellGrid grid = reference::WindowGrid();
    const int rows = 2 + static_cast<int>(random() % 4);
    // Every third grid has cells long enough that a row spans blocks of
    // bytes looked at together.
    const std::size_t longest = round % 3 == 0 ? 40 : 4;
    grid.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < 9; ++c) {
        if (random() % 3 != 0) grid.SetCell(c, r, pick(0, longest));
      }
    }
    // Mostly a pattern for each encoding; sometimes, as for an ASCII text,
    // one for both.
    const BytePattern utf8 = pattern();
    const CellQuery query{utf8, round % 4 == 0 ? utf8 : pattern()};
    std::optional<CellPlace> after;
    if (random() % 4 != 0) {
      after =
          CellPlace{static_cast<int>(random() % 8), 1 + static_cast<int>(random() % (rows - 1))};
    }
    const std::optional<CellPlace> expected = Reference(grid, query, 8, after);
    for (const FindKernel& kernel : Finders()) {
      ASSERT_EQ(kernel.find(grid, query, 1, 8, after), expected)
          << kernel.name << ", round " << round;
    }
  }
}

struct Utf8Case {
  const char* name;
  std::string_view bytes;
  bool valid;
};

TEST(IsUtf8, WellFormedOnly) {
  using namespace std::literals;
  // Overlong forms spell a value in more bytes than it needs: \xc1\xbf would be 0x7F, which fits
  // in one byte. The sv suffix keeps the bytes after a NUL, where a plain literal would end.
  const Utf8Case table[] = {
      {"empty", "", true},
      {"ascii_and_nul", "a\0b"sv, true},
      {"two_bytes", "\xc3\xbc", true},
      {"three_bytes", "\xe2\x82\xac", true},
      {"four_bytes_highest", "\xf4\x8f\xbf\xbf", true},
      {"above_10ffff", "\xf4\x90\x80\x80", false},
      {"overlong_two", "\xc1\xbf", false},
      {"overlong_three", "\xe0\x9f\xbf", false},
      {"overlong_four", "\xf0\x8f\xbf\xbf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"cut_short", "\xe2\x82", false},
      {"lone_continuation", "\x80", false},
      {"bad_third_byte", "\xe2\x82\x41", false},
      {"f5_lead", "\xf5\x80\x80\x80", false},
  };
  for (const Utf8Case& c : table) EXPECT_EQ(IsUtf8(c.bytes), c.valid) << c.name;
}

}  // namespace
}  // namespace listtrim
