#include "core/steps/cell_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/list/row_record.h"
#include "core/list/shown_text.h"

namespace listtrim {
namespace {

bool Impossible(const BytePattern& pattern) {
  return pattern.units.empty() || std::any_of(pattern.units.begin(), pattern.units.end(),
                                              [](const auto& unit) { return unit.empty(); });
}

// A pattern with, for each unit, the bytes its choices begin with: most
// places worth a look fail on one of them without a comparison.
class Compiled {
 public:
  explicit Compiled(const BytePattern& pattern) : pattern_(pattern), first_(pattern.units.size()) {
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

// Finds, in a range of bytes, the next place where a match can begin: where
// a byte that can begin one is followed by a byte that can come second in
// one (a pair far rarer in a list than either byte alone), or, for a
// pattern of a single byte, where that byte is. With a few bytes of each
// kind, as a search that ignores case has for a letter, 16 places at a time;
// else a byte at a time against a table.
class Starts {
 public:
  explicit Starts(const CellQuery& query) {
    for (const BytePattern* pattern : {&query.utf8, &query.cp1252}) {
      if (!Impossible(*pattern)) Add(*pattern);
    }
#ifdef __SSE2__
    vector_ = first_.bytes.size() <= kVectorBytes && second_.bytes.size() <= kVectorBytes;
    firstLanes_ = Lanes(first_);
    secondLanes_ = Lanes(second_);
#endif
  }

  // Whether no place can begin a match.
  bool None() const { return first_.bytes.empty() || (pairs_ && second_.bytes.empty()); }

  // The first place in [from, end) where a match can begin, or `end`. The
  // bytes from `floor` (at most `from`) on may be read too.
  const char* Next([[maybe_unused]] const char* floor, const char* from, const char* end) const {
    // A pair needs its second byte before `end`.
    const char* const last = pairs_ ? end - 1 : end;
#ifdef __SSE2__
    if (vector_) return NextInBlocks(floor, from, last, end);
#endif
    return NextByTable(from, last, end);
  }

 private:
  struct ByteSet {
    std::array<bool, 256> table{};
    std::vector<unsigned char> bytes;
  };

  // The bytes a match of `pattern` can begin with, and those that can come
  // second in one.
  void Add(const BytePattern& pattern) {
    for (const std::string& choice : pattern.units.front()) {
      if (choice.empty()) continue;
      Add(first_, choice[0]);
      if (choice.size() >= 2) {
        Add(second_, choice[1]);
      } else if (pattern.units.size() >= 2) {
        for (const std::string& next : pattern.units[1]) {
          if (!next.empty()) Add(second_, next[0]);
        }
      } else {
        pairs_ = false;  // a match of one byte: no second byte to ask for
      }
    }
  }

  static void Add(ByteSet& set, char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (!set.table[byte]) set.bytes.push_back(byte);
    set.table[byte] = true;
  }

  // The first place before `last` where a match can begin, or `end`.
  const char* NextByTable(const char* from, const char* last, const char* end) const {
    for (; from < last; ++from) {
      if (first_.table[static_cast<unsigned char>(from[0])] &&
          (!pairs_ || second_.table[static_cast<unsigned char>(from[1])])) {
        return from;
      }
    }
    return end;
  }

#ifdef __SSE2__
  static constexpr std::size_t kVectorBytes = 4;

  // A set's bytes (at most kVectorBytes), each in all 16 lanes.
  struct Lanes {
    Lanes() = default;
    explicit Lanes(const ByteSet& set) : count(std::min(set.bytes.size(), kVectorBytes)) {
      for (std::size_t i = 0; i < count; ++i)
        byte[i] = _mm_set1_epi8(static_cast<char>(set.bytes[i]));
    }
    // Whether each of 16 bytes is one of the set's.
    __m128i In(__m128i block) const {
      __m128i hits = _mm_cmpeq_epi8(block, byte[0]);
      for (std::size_t i = 1; i < count; ++i)
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, byte[i]));
      return hits;
    }
    std::size_t count = 0;
    __m128i byte[kVectorBytes]{};
  };

  // Which of the 16 places from `at` on can begin a match, as bits.
  int Hits(const char* at) const {
    __m128i hits = firstLanes_.In(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    if (pairs_) {
      const __m128i seconds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
      hits = _mm_and_si128(hits, secondLanes_.In(seconds));
    }
    return _mm_movemask_epi8(hits);
  }

  // Next() for sets of a few bytes: the places before `last` 16 at a time,
  // the last few in the 16 that end at `last` where those may be read.
  const char* NextInBlocks(const char* floor, const char* from, const char* last,
                           const char* end) const {
    for (; last - from >= 16; from += 16) {
      if (const int mask = Hits(from)) return from + __builtin_ctz(mask);
    }
    if (from < last && last - floor >= 16) {
      const char* const block = last - 16;
      const int mask = Hits(block) >> (from - block);
      return mask ? from + __builtin_ctz(mask) : end;
    }
    return NextByTable(from, last, end);
  }
#endif

  ByteSet first_;
  ByteSet second_;
  bool pairs_ = true;
#ifdef __SSE2__
  bool vector_ = false;
  Lanes firstLanes_;
  Lanes secondLanes_;
#endif
};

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
  int Find(const RowRecord& record, std::size_t fromCol) const {
    if (cols_ > kMaxCols) return FindSlowly(record, fromCol);
    std::array<std::size_t, kMaxCols> ends;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    const std::size_t shown = record.Ends(cols_, ends.data());
    if (fromCol >= shown) return -1;
    // The shown texts lie one after another: most rows hold no place where
    // a match can begin anywhere in them.
    const char* const bytes = record.Bytes();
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
  static constexpr std::size_t kMaxCols = 16;

  // For grids of more shown columns than kMaxCols: cell by cell.
  int FindSlowly(const RowRecord& record, std::size_t fromCol) const {
    const std::size_t shown = std::min(record.Count(), cols_);
    for (std::size_t col = fromCol; col < shown; ++col) {
      const std::string_view cell = ShownBytes(record.Text(col));
      const bool utf8 = IsUtf8(cell);
      if (utf8 ? !utf8Possible_ : !cp1252Possible_) continue;
      const Compiled& pattern = utf8 ? utf8_ : cp1252_;
      for (std::size_t at = 0; at < cell.size(); ++at) {
        if (pattern.MatchesAt(0, cell.data() + at, cell.data() + cell.size())) {
          return static_cast<int>(col);
        }
      }
    }
    return -1;
  }

  std::size_t cols_;
  Compiled utf8_;
  Compiled cp1252_;
  bool utf8Possible_;
  bool cp1252Possible_;
  bool samePatterns_;
  Starts starts_;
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
