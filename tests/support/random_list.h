#pragma once

#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace listtrim::testing_support {

// A short list from pieces that meet every rule: separators, quotes, blanks,
// lone CRs, both line ends, byte 26 at and after a line start, NUL and high
// bytes, paths of several slashes, now and then a long field.
inline std::string RandomList(std::mt19937& random) {
  using namespace std::string_view_literals;
  static constexpr std::string_view kPieces[] = {
      ";"sv,    "\""sv,      "\";"sv,  " "sv,    "\t"sv,      "\r"sv,   "\r\n"sv,   "\n"sv,
      "\x1a"sv, "\0"sv,      "\xe4"sv, "\xff"sv, "/a/b"sv,    "/"sv,    "x/y/z/"sv, "w"sv,
      "wort"sv, "\"q;q\""sv, "  x "sv, ";;;;"sv, ";;;;;;;"sv, "\"\""sv, "\\b\\c"sv};
  std::string text;
  const std::size_t count = random() % 150;
  for (std::size_t i = 0; i < count; ++i) {
    text += kPieces[random() % std::size(kPieces)];
    if (random() % 50 == 0) text += std::string(random() % 700, 'L');
  }
  return text;
}

}  // namespace listtrim::testing_support
