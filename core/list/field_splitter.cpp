/*
 * Routes field splitting through a table of kernels fixed at compile time.
 */
#include "core/list/field_splitter.h"

#include <iterator>

#include "core/list/split_kernels.h"

namespace listtrim {
namespace {

constexpr SplitKernel kKernels[] = {
    {"scalar", &scalar::SplitFields},
#if defined(__SSE2__)
    {"sse2", &sse2::SplitFields},
#endif
};

}  // namespace

void SplitFields(std::string_view line, char separator, std::span<std::size_t> ends, char* out) {
  // With SSE2 the size is 2 and index 1 runs; without it, index 0, the scalar kernel.
  kKernels[std::size(kKernels) - 1].split(line, separator, ends, out);
}

// The table has static storage, so the span stays valid.
std::span<const SplitKernel> SplitKernels() { return kKernels; }

}  // namespace listtrim
