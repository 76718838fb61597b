#include "core/failure/failure.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/failure/in_out_error.h"
#include "core/list/cell_grid.h"

namespace listtrim {
namespace {

TEST(EInOutError, CarriesItsCodeAndTheGermanText) {
  const std::vector<std::pair<int, std::string>> table = {
      {2, "Datei nicht gefunden"},
      {3, "Ungültiger Dateiname"},
      {4, "Zu viele geöffnete Dateien"},
      {5, "Dateizugriff verweigert"},
      {100, "Versuch hinter dem Dateiende zu lesen"},
      {101, "Zu wenig Speicherplatz"},
      {106, "Ungültige numerische Eingabe"},
      {19, "Das Gerät nimmt keine Daten an"},
      {21, "Das Gerät ist nicht bereit"},
      {109, "Der Leser am anderen Ende der Pipe hat sie geschlossen"},
      {223, "Die Grenze für die Dateigröße ist erreicht"},
      {267, "Ist ein Ordner"},
      {32, "E/A-Fehler 32"},
      {1, "E/A-Fehler 1"},
      {102, "E/A-Fehler 102"},
  };
  for (const auto& [code, text] : table) {
    const EInOutError error(code);
    EXPECT_EQ(error.ErrorCode(), code);
    EXPECT_EQ(error.what(), text) << "code " << code;
  }
}

// What the error box and the batch mode say for each kind of failure.
TEST(FailureText, OursInGermanOutOfMemoryTooOthersAsTheySay) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* text;
  };
  const Case cases[] = {
      {"file", [] { throw EInOutError(io_code::kFileNotFound); }, "Datei nicht gefunden."},
      {"grid", [] { throw EInvalidGridOperation("Gitterindex"); }, "Gitterindex."},
      {"out-of-memory", [] { throw std::bad_alloc(); }, "Zu wenig Arbeitsspeicher."},
      {"array-beyond-memory", [] { throw std::bad_array_new_length(); },
       "Zu wenig Arbeitsspeicher."},
      {"library", [] { throw std::out_of_range("vector::at"); }, "vector::at."},
  };
  for (const Case& c : cases) {
    try {
      c.fail();
      ADD_FAILURE() << c.name << " threw nothing";
    } catch (const std::exception& error) {
      EXPECT_EQ(FailureText(error), c.text) << c.name;
    }
  }
}

}  // namespace
}  // namespace listtrim
