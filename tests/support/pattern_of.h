#pragma once

#include <string_view>

#include "core/steps/cell_search.h"

namespace listtrim::testing_support {

// A pattern of one choice per byte of `text`, or of both cases for an ASCII
// letter where case does not matter: what the find dialog makes of an ASCII
// text.
inline BytePattern PatternOf(std::string_view text, bool matchCase = true) {
  BytePattern pattern;
  for (const char c : text) {
    auto& unit = pattern.units.emplace_back();
    unit.emplace_back(1, c);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!matchCase && letter) unit.emplace_back(1, static_cast<char>(c ^ 0x20));
  }
  return pattern;
}

}  // namespace listtrim::testing_support
