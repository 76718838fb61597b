#pragma once

#include <cstddef>
#include <string>

namespace listtrim::testing_support {

// Bytes that differ from text to text (by `seed`) and from place to place,
// so that a piece written twice, left out or out of order shows.
inline std::string VariedText(std::size_t size, std::size_t seed) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('!' + (i * 7 + seed) % 90);
  return text;
}

}  // namespace listtrim::testing_support
