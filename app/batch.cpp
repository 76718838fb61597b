#include "app/batch.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <limits>
#include <string_view>

#include "core/cell_grid.h"
#include "core/errors.h"
#include "core/list_steps.h"
#include "core/text_file.h"

namespace listtrim {
namespace {

// Each cut takes one slash off every path, and a path without one becomes
// empty; so after one cut more than the most slashes in any path, all are
// empty, and further cuts change nothing. Counting spares a large count its
// time without changing the result.
int CutsThatChangeAnything(const CellGrid& liste) {
  std::size_t most = 0;
  for (int r = 1; r < liste.RowCount(); ++r) {
    const std::string_view path = liste.Cell(kPathColumn, r);
    if (path.empty()) continue;
    const auto slashes = static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
    most = std::max(most, slashes + 1);
  }
  return static_cast<int>(std::min<std::size_t>(most, std::numeric_limits<int>::max()));
}

}  // namespace

std::optional<std::string> RunBatch(const std::string& input, const std::string& output, int cuts) {
  try {
    CellGrid liste(kShownColumns, kDefaultColWidth, kDefaultRowHeight);
    if (input == kStandardStream) {
      DescriptorSource standardInput(STDIN_FILENO);
      LoadList(liste, standardInput);
    } else {
      LoadList(liste, input);
    }
    if (cuts > 1) cuts = std::min(cuts, CutsThatChangeAnything(liste));
    for (int i = 0; i < cuts; ++i) CutPathColumn(liste);
    // The descriptor's name: written as a stream, where it stands.
    SaveList(liste, output == kStandardStream ? "/dev/fd/1" : output);
  } catch (const std::exception& error) {
    return FailureText(error);
  } catch (...) {
    return std::string(kUnknownFailureText);
  }
  return std::nullopt;
}

}  // namespace listtrim
