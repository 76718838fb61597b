/*
 * Runs the shared field-splitting loop with the scalar scanner, one of the interchangeable
 * SplitFields kernels.
 */
#include "core/list/field_scan_scalar.h"
#include "core/list/split_kernels.h"
#include "core/list/split_loop.h"

namespace listtrim::scalar {

void SplitFields(std::string_view line, char separator, std::span<std::size_t> ends, char* out) {
  SplitFieldsWith<FieldScan>(line, separator, ends, out);
}

}  // namespace listtrim::scalar
