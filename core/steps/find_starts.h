#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/steps/cell_search.h"

namespace listtrim {

// Whether a pattern can match nowhere.
inline bool Impossible(const BytePattern& pattern) {
  return pattern.units.empty() || std::any_of(pattern.units.begin(), pattern.units.end(),
                                              [](const auto& unit) { return unit.empty(); });
}

// The places where a match of a query can begin: where a byte that can
// begin one is followed by a byte that can come second in one (a pair far
// rarer in a list than either byte alone), or, for a pattern of a single
// byte, where that byte is.
struct StartBytes {
  struct ByteSet {
    std::array<bool, 256> table{};
    std::vector<unsigned char> bytes;

    void Add(char c) {
      const auto byte = static_cast<unsigned char>(c);
      if (!table[byte]) bytes.push_back(byte);
      table[byte] = true;
    }
    bool Has(char c) const { return table[static_cast<unsigned char>(c)]; }
  };

  explicit StartBytes(const CellQuery& query) {
    for (const BytePattern* pattern : {&query.utf8, &query.cp1252}) {
      if (!Impossible(*pattern)) Add(*pattern);
    }
  }

  // Whether no place can begin a match.
  bool None() const { return first.bytes.empty() || (pairs && second.bytes.empty()); }

  // The first place in [from, last) where a match can begin, a byte at a
  // time against the tables, or `end`. A pair's second byte is read at
  // from + 1 and so may be `last`.
  const char* NextByTable(const char* from, const char* last, const char* end) const {
    for (; from < last; ++from) {
      if (first.Has(from[0]) && (!pairs || second.Has(from[1]))) return from;
    }
    return end;
  }

  ByteSet first;
  ByteSet second;
  bool pairs = true;  // false: some match is a single byte

 private:
  void Add(const BytePattern& pattern) {
    for (const std::string& choice : pattern.units.front()) {
      if (choice.empty()) continue;
      first.Add(choice[0]);
      if (choice.size() >= 2) {
        second.Add(choice[1]);
      } else if (pattern.units.size() >= 2) {
        for (const std::string& next : pattern.units[1]) {
          if (!next.empty()) second.Add(next[0]);
        }
      } else {
        pairs = false;  // a match of one byte: no second byte to ask for
      }
    }
  }
};

namespace scalar {

// Finds the places a byte at a time, for every target: the one to compare
// the others with.
class StartScan {
 public:
  explicit StartScan(const CellQuery& query) : bytes_(query) {}

  bool None() const { return bytes_.None(); }

  // The first place in [from, end) where a match can begin, or `end`. The
  // bytes from `floor` (at most `from`) on may be read too.
  const char* Next(const char* /*floor*/, const char* from, const char* end) const {
    // A pair needs its second byte before `end`.
    return bytes_.NextByTable(from, bytes_.pairs ? end - 1 : end, end);
  }

 private:
  StartBytes bytes_;
};

}  // namespace scalar
}  // namespace listtrim
