// Built on every target, empty where there is no SSE2.
#if defined(__SSE2__)

#include "core/steps/find_kernels.h"
#include "core/steps/find_starts_sse2.h"
#include "core/steps/row_search.h"

namespace listtrim::sse2 {

std::optional<CellPlace> FindCell(const CellGrid& grid, const CellQuery& query, int firstRow,
                                  int cols, std::optional<CellPlace> after) {
  return FindCellWith<StartScan>(grid, query, firstRow, cols, after);
}

}  // namespace listtrim::sse2

#endif
