/*
 * Sends a search to one kernel of a table fixed at compile time, and lends callers that table.
 */
#include "core/steps/cell_search.h"

#include <iterator>

#include "core/steps/find_kernels.h"

namespace listtrim {
namespace {

constexpr FindKernel kKernels[] = {
    {"scalar", &scalar::FindCell},
#if defined(__SSE2__)
    {"sse2", &sse2::FindCell},
#endif
};

}  // namespace

std::optional<CellPlace> FindCell(const CellGrid& grid, const CellQuery& query, int firstRow,
                                  int cols, std::optional<CellPlace> after) {
  // With SSE2 the table's size 2 picks index 1; without it, size 1 picks the scalar kernel.
  return kKernels[std::size(kKernels) - 1].find(grid, query, firstRow, cols, after);
}

std::span<const FindKernel> FindKernels() { return kKernels; }

}  // namespace listtrim
