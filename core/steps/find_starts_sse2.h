#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

#include "core/steps/find_starts.h"

namespace listtrim::sse2 {

// Finds the places 16 at a time where each set has a few bytes, as a search
// that ignores case has for a letter; else a byte at a time. For x86-64,
// which always has SSE2.
class StartScan {
 public:
  explicit StartScan(const CellQuery& query)
      : bytes_(query),
        vector_(bytes_.first.bytes.size() <= kVectorBytes &&
                bytes_.second.bytes.size() <= kVectorBytes),
        firstLanes_(bytes_.first),
        secondLanes_(bytes_.second) {}

  bool None() const { return bytes_.None(); }

  // As scalar::StartScan::Next.
  const char* Next(const char* floor, const char* from, const char* end) const {
    // A pair needs its second byte before `end`.
    const char* const last = bytes_.pairs ? end - 1 : end;
    if (vector_) return NextInBlocks(floor, from, last, end);
    return bytes_.NextByTable(from, last, end);
  }

 private:
  static constexpr std::size_t kVectorBytes = 4;

  // A set's bytes (at most kVectorBytes), each in all 16 lanes.
  struct Lanes {
    explicit Lanes(const StartBytes::ByteSet& set)
        : count(std::min(set.bytes.size(), kVectorBytes)) {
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
    if (bytes_.pairs) {
      const __m128i seconds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
      hits = _mm_and_si128(hits, secondLanes_.In(seconds));
    }
    return _mm_movemask_epi8(hits);
  }

  // The places before `last` 16 at a time, the last few in the 16 that end
  // at `last` where those may be read.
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
    return bytes_.NextByTable(from, last, end);
  }

  StartBytes bytes_;
  bool vector_;
  Lanes firstLanes_;
  Lanes secondLanes_;
};

}  // namespace listtrim::sse2
