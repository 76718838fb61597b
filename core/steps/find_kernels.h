#pragma once

#include <optional>

#include "core/list/cell_grid.h"
#include "core/steps/cell_search.h"

// FindCell by each kernel this target has, each in a file of its own: the
// plain one everywhere, SSE2 on x86-64 (which always has it).
namespace listtrim::scalar {
std::optional<CellPlace> FindCell(const CellGrid& grid, const CellQuery& query, int firstRow,
                                  int cols, std::optional<CellPlace> after);
}  // namespace listtrim::scalar

#if defined(__SSE2__)
namespace listtrim::sse2 {
std::optional<CellPlace> FindCell(const CellGrid& grid, const CellQuery& query, int firstRow,
                                  int cols, std::optional<CellPlace> after);
}  // namespace listtrim::sse2
#endif
