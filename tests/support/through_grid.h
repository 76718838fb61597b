#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/steps/list_steps.h"
#include "tests/support/error_text.h"
#include "tests/support/reference.h"

namespace listtrim::testing_support {

// What the batch mode's streamed pass must equal: the steps as the window
// runs them on a fresh grid, a load, `cuts` cuts and a save to `target`.
// The cuts stop once one changes nothing, as every later one would change
// nothing either. Returns the error's text, or "no error".
inline std::string ThroughGrid(ByteSource& source, const std::string& target, int cuts,
                               int rowLimit = kMaxListRows) {
  return ErrorText([&] {
    CellGrid liste = reference::WindowGrid();
    LoadList(liste, source, nullptr, rowLimit);
    for (int i = 0; i < cuts; ++i) {
      std::vector<std::string> before;
      before.reserve(static_cast<std::size_t>(liste.RowCount()));
      for (int r = 0; r < liste.RowCount(); ++r) before.emplace_back(liste.Cell(kPathColumn, r));
      CutPathColumn(liste);
      bool changed = false;
      for (int r = 0; r < liste.RowCount(); ++r) {
        changed |= liste.Cell(kPathColumn, r) != before[static_cast<std::size_t>(r)];
      }
      if (!changed) break;
    }
    SaveList(liste, target);
  });
}

}  // namespace listtrim::testing_support
