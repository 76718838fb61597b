#include "core/os/fresh_names.h"

#include <cstdint>

#include "core/os/side.h"

namespace listtrim::os {

std::string FreshName(std::string_view prefix) {
  const std::uint64_t bits = side::UnguessableBits();
  std::string name(prefix);
  for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(bits >> shift) & 15];
  return name;
}

}  // namespace listtrim::os
