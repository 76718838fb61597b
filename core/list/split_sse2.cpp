// Built on every target, empty where there is no SSE2.
#if defined(__SSE2__)

#include "core/list/field_scan_sse2.h"
#include "core/list/split_kernels.h"
#include "core/list/split_loop.h"

namespace listtrim::sse2 {

void SplitFields(std::string_view line, char separator, std::span<std::size_t> ends, char* out) {
  SplitFieldsWith<FieldScan>(line, separator, ends, out);
}

}  // namespace listtrim::sse2

#endif
