#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "core/list/list_rules.h"

namespace listtrim {

// The saved line of a row (see PutSavedLine) written into memory, in the
// ways the save and the batch mode's stream take it: the row's fields lie
// one after another from `bytes`, field i ending at ends[i].

// Writes the saved line to `to`, which needs room for its
// SavedLineLength(), and returns that length.
std::size_t WriteSavedLine(const char* bytes, std::span<const std::size_t> ends, char* to);

// The same, faster for short fields, for rows in a buffer with room to
// spare: moves 16 bytes at a time, so it reads up to 15 bytes past a
// field's end and writes up to 15 past the line's.
inline std::size_t WriteSavedLineWithSlack(const char* bytes, std::span<const std::size_t> ends,
                                           char* to) {
  struct InSixteens {
    void Field(const char* from, std::size_t size) {
      if (size > 64) {
        std::memcpy(at, from, size);
      } else {
        for (std::size_t i = 0; i < size; i += 16) std::memcpy(at + i, from + i, 16);
      }
      at += size;
    }
    void Byte(char c) { *at++ = c; }
    char* at;
  } out{to};
  PutSavedLine(bytes, ends, out);
  return static_cast<std::size_t>(out.at - to);
}

// The same for fields that lie from `to + kShownColumns - 1` on: moves them
// into their saved line at `to`, so that a long row needs no copy of its
// fields elsewhere, and returns its length.
std::size_t JoinSavedLineInPlace(char* to, std::span<const std::size_t> ends);

// The saved line of a row without fields, as a grid's empty rows give.
std::string EmptySavedLine();

}  // namespace listtrim
