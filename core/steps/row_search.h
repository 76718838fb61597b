#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/list/list_rules.h"
#include "core/list/row_record.h"
#include "core/list/shown_text.h"
#include "core/steps/cell_search.h"
#include "core/steps/find_starts.h"

namespace listtrim {

// The find, whatever kernel finds the places worth a look: each kernel's
// file makes FindCellWith of its own scan, so that the compiler gives each
// its full attention.

// A pattern with, for each unit, the bytes its choices begin with: most
// places worth a look fail on one of them without a comparison.
class CompiledPattern {
 public:
  explicit CompiledPattern(const BytePattern& pattern)
      : pattern_(pattern), first_(pattern.units.size()) {
    for (std::size_t u = 0; u < pattern.units.size(); ++u) {
      for (const std::string& choice : pattern.units[u]) {
        if (!choice.empty()) first_[u][static_cast<unsigned char>(choice.front())] = true;
      }
    }
  }

  // Whether the units from `unit` on match at `at`, within `end`.
  bool MatchesAt(std::size_t unit, const char* at, const char* end) const {
    if (unit == pattern_.units.size()) return true;
    if (at >= end || !first_[unit][static_cast<unsigned char>(*at)]) return false;
    const auto room = static_cast<std::size_t>(end - at);
    for (const std::string& choice : pattern_.units[unit]) {
      const bool here = choice.size() == 1 ? *at == choice.front()
                                           : choice.size() <= room &&
                                                 std::memcmp(at, choice.data(), choice.size()) == 0;
      if (here && MatchesAt(unit + 1, at + choice.size(), end)) {
        return true;
      }
    }
    return false;
  }

 private:
  const BytePattern& pattern_;
  std::vector<std::array<bool, 256>> first_;
};

// The search of one row, with `Scan` finding the places worth a look.
template <typename Scan>
class RowSearch {
 public:
  RowSearch(const CellQuery& query, int cols)
      : cols_(static_cast<std::size_t>(std::max(cols, 0))),
        utf8_(query.utf8),
        cp1252_(query.cp1252),
        utf8Possible_(!Impossible(query.utf8)),
        cp1252Possible_(!Impossible(query.cp1252)),
        samePatterns_(query.utf8.units == query.cp1252.units),
        starts_(query) {}

  bool Hopeless() const { return starts_.None() || cols_ == 0; }

  // The first column from `fromCol` on of the row whose shown bytes contain
  // the query, or -1.
  int Find(const CellGrid& grid, int row, std::size_t fromCol) const {
    if (cols_ > kMaxCols) return FindSlowly(grid, row, fromCol);
    std::array<std::size_t, kMaxCols> ends;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    const auto [bytes, shown] = grid.Shown(row, cols_, ends.data());
    if (fromCol >= shown) return -1;
    // The shown texts lie one after another: most rows hold no place where
    // a match can begin anywhere in them.
    const char* const end = bytes + ends[shown - 1];
    const char* at = starts_.Next(bytes, bytes + (fromCol == 0 ? 0 : ends[fromCol - 1]), end);
    std::size_t col = fromCol;
    for (; at < end; at = starts_.Next(bytes, at + 1, end)) {
      while (at >= bytes + ends[col]) ++col;
      // Either way of showing the cell might match here; only then does it
      // matter which one the cell uses.
      const std::size_t begin = col == 0 ? 0 : ends[col - 1];
      const std::string_view cell = ShownBytes({bytes + begin, ends[col] - begin});
      const char* const cellEnd = cell.data() + cell.size();
      if (at >= cellEnd) {
        at = bytes + ends[col] - 1;  // nothing more shown in this cell
        continue;
      }
      const bool utf8 = utf8Possible_ && utf8_.MatchesAt(0, at, cellEnd);
      // An ASCII text is sought alike in both.
      const bool cp1252 =
          samePatterns_ ? utf8 : cp1252Possible_ && cp1252_.MatchesAt(0, at, cellEnd);
      if ((utf8 || cp1252) && (utf8 && cp1252 ? true : IsUtf8(cell) == utf8)) {
        return static_cast<int>(col);
      }
    }
    return -1;
  }

 private:
  // As many columns as lie one after another in a record (see
  // CellGrid::Shown).
  static constexpr std::size_t kMaxCols = kShownColumns;

  // For grids of more shown columns than kMaxCols: cell by cell.
  int FindSlowly(const CellGrid& grid, int row, std::size_t fromCol) const {
    const std::size_t shown = std::min(grid.Record(row).Count(), cols_);
    for (std::size_t col = fromCol; col < shown; ++col) {
      const std::string_view cell = ShownBytes(grid.Cell(static_cast<int>(col), row));
      const bool utf8 = IsUtf8(cell);
      if (utf8 ? !utf8Possible_ : !cp1252Possible_) continue;
      const CompiledPattern& pattern = utf8 ? utf8_ : cp1252_;
      for (std::size_t at = 0; at < cell.size(); ++at) {
        if (pattern.MatchesAt(0, cell.data() + at, cell.data() + cell.size())) {
          return static_cast<int>(col);
        }
      }
    }
    return -1;
  }

  std::size_t cols_;
  CompiledPattern utf8_;
  CompiledPattern cp1252_;
  bool utf8Possible_;
  bool cp1252Possible_;
  bool samePatterns_;
  Scan starts_;
};

// FindCell with `Scan` finding the places worth a look in each row.
template <typename Scan>
std::optional<CellPlace> FindCellWith(const CellGrid& grid, const CellQuery& query, int firstRow,
                                      int cols, std::optional<CellPlace> after) {
  RowSearch<Scan> search(query, cols);
  const int rows = grid.RowCount();
  firstRow = std::max(firstRow, 0);
  if (search.Hopeless() || firstRow >= rows) return std::nullopt;

  if (after && (after->row < firstRow || after->row >= rows)) after.reset();
  int row = firstRow;
  int col = 0;
  if (after) {
    row = after->row;
    col = after->col + 1;
  }
  // From the start cell to the end, then from the top to the start row;
  // the second pass finds nothing in the start row past the start cell,
  // as the first looked there already.
  const int stopRow = after ? row : rows - 1;
  for (int pass = 0; pass < 2; ++pass) {
    const int last = pass == 0 ? rows - 1 : stopRow;
    for (; row <= last; ++row, col = 0) {
      const int hit = search.Find(grid, row, static_cast<std::size_t>(std::max(col, 0)));
      if (hit >= 0) return CellPlace{hit, row};
    }
    row = firstRow;
    col = 0;
    if (!after) break;
  }
  return std::nullopt;
}

}  // namespace listtrim
