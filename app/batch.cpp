#include "app/batch.h"

#include <exception>

#include "core/cell_grid.h"
#include "core/list_steps.h"
#include "platform/application.h"

namespace listtrim {

std::optional<std::string> RunBatch(const std::string& input, const std::string& output, int cuts) {
  try {
    // The grid of a fresh window: eight columns, 120 pixels wide, rows 18 high.
    CellGrid liste(8, 120, 18);
    LoadList(liste, input);
    for (int i = 0; i < cuts; ++i) CutPathColumn(liste);
    SaveList(liste, output);
  } catch (const std::exception& error) {
    return ErrorText(error.what()).toStdString();
  } catch (...) {
    // As the window's error box says it for anything that is no exception.
    return std::string("Unbekannter Fehler.");
  }
  return std::nullopt;
}

}  // namespace listtrim
