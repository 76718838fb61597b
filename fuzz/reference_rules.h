#pragma once

// Plain, slow restatements of the list's rules, written byte by byte and
// without the production code's shortcuts, for the fuzzers to compare with.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace listtrim::reference {

inline constexpr char kQuote = '"';
inline constexpr char kEndOfInput = 26;

struct Split {
  std::string field;
  std::string rest;
};

inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// One field off the front of `line`: a leading quote runs the field to the
// first quote directly followed by the separator (or to the end), anything
// else runs to the next separator; then blanks and control bytes are trimmed
// from both ends and one trailing quote goes.
inline Split TakeField(const std::string& line, char separator) {
  Split result;
  std::string raw;
  if (line.empty()) return result;
  if (line[0] == kQuote) {
    std::size_t i = 1;
    while (i + 1 < line.size() && !(line[i] == kQuote && line[i + 1] == separator)) ++i;
    if (i + 1 < line.size()) {
      raw = line.substr(1, i);  // up to and with the closing quote
      result.rest = line.substr(i + 2);
    } else {
      raw = line.substr(1);
    }
  } else {
    std::size_t i = 0;
    while (i < line.size() && line[i] != separator) ++i;
    raw = line.substr(0, i);
    if (i < line.size()) result.rest = line.substr(i + 1);
  }
  std::size_t begin = 0;
  std::size_t end = raw.size();
  while (begin < end && IsBlank(raw[begin])) ++begin;
  while (end > begin && IsBlank(raw[end - 1])) --end;
  result.field = raw.substr(begin, end - begin);
  if (!result.field.empty() && result.field.back() == kQuote) result.field.pop_back();
  return result;
}

// The lines of a text as the load reads them: a line ends at LF, every CR is
// dropped (before an LF it is part of the line end, elsewhere it is dropped
// from the line), the last line may lack its end, and a byte 26 where a line
// would begin ends the input.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size() && text[i] != kEndOfInput) {
    std::string line;
    while (i < text.size() && text[i] != '\n') {
      if (text[i] != '\r') line.push_back(text[i]);
      ++i;
    }
    if (i < text.size()) ++i;  // the LF
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace listtrim::reference
