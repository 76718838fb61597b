#include "core/cell_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "core/row_record.h"
#include "core/shown_text.h"

namespace listtrim {
namespace {

bool Impossible(const BytePattern& pattern) {
  return pattern.units.empty() || std::any_of(pattern.units.begin(), pattern.units.end(),
                                              [](const auto& unit) { return unit.empty(); });
}

// Whether `pattern`'s units from `unit` on match at `at`, within `end`.
bool MatchesAt(const BytePattern& pattern, std::size_t unit, const char* at, const char* end) {
  if (unit == pattern.units.size()) return true;
  const auto room = static_cast<std::size_t>(end - at);
  for (const std::string& choice : pattern.units[unit]) {
    if (choice.size() <= room && std::memcmp(at, choice.data(), choice.size()) == 0 &&
        MatchesAt(pattern, unit + 1, at + choice.size(), end)) {
      return true;
    }
  }
  return false;
}

// Finds, in a range of bytes, the next byte that can begin a match. With
// few such bytes, as a search that ignores case has for a letter, one
// memchr per byte, each remembering where it stood; else a table.
class FirstBytes {
 public:
  explicit FirstBytes(const CellQuery& query) {
    for (const BytePattern* pattern : {&query.utf8, &query.cp1252}) {
      if (Impossible(*pattern)) continue;
      for (const std::string& choice : pattern->units.front()) {
        if (choice.empty()) continue;
        const auto byte = static_cast<unsigned char>(choice.front());
        if (!table_[byte]) bytes_.push_back(byte);
        table_[byte] = true;
      }
    }
  }

  bool None() const { return bytes_.empty(); }

  // Starts a new range.
  void Reset(const char* begin, const char* end) {
    end_ = end;
    next_.assign(bytes_.size(), nullptr);
    for (std::size_t i = 0; i < bytes_.size() && bytes_.size() <= kMemchrs; ++i) {
      next_[i] = Scan(begin, bytes_[i]);
    }
  }

  // The first candidate at or after `from`, or the range's end.
  const char* Next(const char* from) {
    if (bytes_.size() > kMemchrs) {
      while (from < end_ && !table_[static_cast<unsigned char>(*from)]) ++from;
      return from;
    }
    const char* best = end_;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      if (next_[i] < from) next_[i] = Scan(from, bytes_[i]);
      best = std::min(best, next_[i]);
    }
    return best;
  }

 private:
  static constexpr std::size_t kMemchrs = 4;

  const char* Scan(const char* from, unsigned char byte) const {
    if (from >= end_) return end_;
    const void* hit = std::memchr(from, byte, static_cast<std::size_t>(end_ - from));
    return hit ? static_cast<const char*>(hit) : end_;
  }

  std::array<bool, 256> table_{};
  std::vector<unsigned char> bytes_;
  std::vector<const char*> next_;
  const char* end_ = nullptr;
};

class RowSearch {
 public:
  RowSearch(const CellQuery& query, int cols)
      : query_(query),
        cols_(static_cast<std::size_t>(cols)),
        utf8Possible_(!Impossible(query.utf8)),
        cp1252Possible_(!Impossible(query.cp1252)),
        first_(query) {}

  bool Hopeless() const { return first_.None() || cols_ == 0; }

  // The first column from `fromCol` on of the row whose shown bytes contain
  // the query, or -1.
  int Find(const RowRecord& record, std::size_t fromCol) {
    const std::size_t shown = std::min(record.Count(), cols_);
    if (fromCol >= shown) return -1;
    const std::string_view last = record.Text(shown - 1);
    const char* const end = last.data() + last.size();
    const char* from = record.Text(fromCol).data();
    first_.Reset(from, end);
    std::size_t col = fromCol;
    std::string_view cell;  // the shown bytes of `col`, empty before it is looked at
    const BytePattern* pattern = nullptr;
    bool looked = false;
    for (const char* at = first_.Next(from); at < end; at = first_.Next(at + 1)) {
      // Texts lie one after another: move on to the column holding `at`.
      while (at >= record.Text(col).data() + record.Text(col).size()) {
        ++col;
        looked = false;
      }
      if (!looked) {
        cell = ShownBytes(record.Text(col));
        pattern = IsUtf8(cell) ? (utf8Possible_ ? &query_.utf8 : nullptr)
                               : (cp1252Possible_ ? &query_.cp1252 : nullptr);
        looked = true;
      }
      const char* const cellEnd = cell.data() + cell.size();
      if (pattern && at < cellEnd && MatchesAt(*pattern, 0, at, cellEnd)) {
        return static_cast<int>(col);
      }
      if (!pattern || at >= cellEnd) {
        // Nothing more in this cell: go on at the next one.
        const std::string_view whole = record.Text(col);
        at = whole.data() + whole.size() - 1;
      }
    }
    return -1;
  }

 private:
  const CellQuery& query_;
  std::size_t cols_;
  bool utf8Possible_;
  bool cp1252Possible_;
  FirstBytes first_;
};

}  // namespace

std::optional<CellPlace> FindCell(const CellGrid& grid, const CellQuery& query, int firstRow,
                                  int cols, std::optional<CellPlace> after) {
  RowSearch search(query, cols);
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
      const int hit = search.Find(grid.Record(row), static_cast<std::size_t>(std::max(col, 0)));
      if (hit >= 0) return CellPlace{hit, row};
    }
    row = firstRow;
    col = 0;
    if (!after) break;
  }
  return std::nullopt;
}

}  // namespace listtrim
