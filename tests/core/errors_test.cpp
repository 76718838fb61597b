/*
 * Builds an EInOutError from each code in one table and checks that it returns that code and the
 * matching message.
 */
#include "core/errors.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace listtrim {
namespace {

TEST(EInOutError, CarriesItsCodeAndTheGermanText) {
  // Codes 32, 1 and 102 expect the generic text ending in the number; 1 and 102 sit right beside
  // codes with their own texts.
  const std::vector<std::pair<int, std::string>> table = {
      {2, "Datei nicht gefunden"},
      {3, "Ungültiger Dateiname"},
      {4, "Zu viele geöffnete Dateien"},
      {5, "Dateizugriff verweigert"},
      {100, "Versuch hinter dem Dateiende zu lesen"},
      {101, "Zu wenig Speicherplatz"},
      {106, "Ungültige numerische Eingabe"},
      {32, "E/A-Fehler 32"},
      {1, "E/A-Fehler 1"},
      {102, "E/A-Fehler 102"},
  };
  for (const auto& [code, text] : table) {
    const EInOutError error(code);
    EXPECT_EQ(error.ErrorCode(), code);
    // As text is a std::string, this compares characters, not pointers.
    EXPECT_EQ(error.what(), text) << "code " << code;
  }
}

}  // namespace
}  // namespace listtrim
