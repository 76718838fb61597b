/*
 * Runs the shared FindCellWith search with a start finder that tests a byte at a time.
 */
#include "core/steps/find_kernels.h"
#include "core/steps/find_starts.h"
#include "core/steps/row_search.h"

namespace listtrim::scalar {

std::optional<CellPlace> FindCell(const CellGrid& grid, const CellQuery& query, int firstRow,
                                  int cols, std::optional<CellPlace> after) {
  // Inside this namespace StartScan means scalar::StartScan.
  return FindCellWith<StartScan>(grid, query, firstRow, cols, after);
}

}  // namespace listtrim::scalar
