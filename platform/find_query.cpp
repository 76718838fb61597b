/*
 * Expands a search text into the byte strings that may stand for each of its characters in a cell.
 * Each code point adds one unit to both encodings' lists, so equal positions mean the same
 * character.
 */
#include "platform/find_query.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/list/shown_text.h"

namespace listtrim {
namespace {

bool SameCharacter(char32_t a, char32_t b, bool matchCase) {
  return a == b || (!matchCase && QChar::toCaseFolded(a) == QChar::toCaseFolded(b));
}

// The characters that count as `c`.
std::vector<char32_t> Variants(char32_t c, bool matchCase) {
  std::vector<char32_t> variants{c};
  if (matchCase) return variants;
  for (const char32_t other : {QChar::toLower(c), QChar::toUpper(c), QChar::toTitleCase(c)}) {
    // For 'a' the lower form is 'a' again and the upper and title forms are both 'A', so two
    // variants remain.
    if (SameCharacter(c, other, false) &&
        std::find(variants.begin(), variants.end(), other) == variants.end()) {
      variants.push_back(other);
    }
  }
  return variants;
}

}  // namespace

CellQuery FindQuery(const QString& text, bool matchCase) {
  CellQuery query;
  for (const char32_t c : text.toUcs4()) {
    std::vector<std::string>& utf8 = query.utf8.units.emplace_back();
    for (const char32_t variant : Variants(c, matchCase)) AppendUtf8(utf8.emplace_back(), variant);

    // Each byte shows one character there: every byte that shows as `c`.
    std::vector<std::string>& cp1252 = query.cp1252.units.emplace_back();
    // Without matchCase 'ä' gives 0xC4 and 0xE4. A character that no byte shows as leaves its unit
    // empty, but still in place.
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t shown = Cp1252Unit(static_cast<unsigned char>(byte));
      if (SameCharacter(c, shown, matchCase)) cp1252.emplace_back(1, static_cast<char>(byte));
    }
  }
  return query;
}

}  // namespace listtrim
