#include "core/list/field_splitter.h"

#include "core/list/field_scan_scalar.h"
#include "core/list/split_loop.h"

// The kernels this target has: the plain one everywhere, SSE2 on x86-64,
// where SplitFields uses it.
#if defined(__SSE2__)
#include "core/list/field_scan_sse2.h"
#endif

namespace listtrim {
namespace {

#if defined(__SSE2__)
using FastestScan = sse2::FieldScan;
#else
using FastestScan = scalar::FieldScan;
#endif

constexpr SplitKernel kKernels[] = {
    {"scalar", &SplitFieldsWith<scalar::FieldScan>},
#if defined(__SSE2__)
    {"sse2", &SplitFieldsWith<sse2::FieldScan>},
#endif
};

}  // namespace

void SplitFields(std::string_view line, char separator, std::span<std::size_t> ends, char* out) {
  SplitFieldsWith<FastestScan>(line, separator, ends, out);
}

std::span<const SplitKernel> SplitKernels() { return kKernels; }

}  // namespace listtrim
