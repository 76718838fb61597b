#pragma once

#include <cstdint>
#include <cstring>

namespace listtrim {

// How the grid's compact tables keep their numbers (a record's end table, a
// LengthTable's chunk): all numbers of one table in the narrowest of 1, 2, 4
// or 8 bytes that holds its largest, in the machine's byte order, as they
// never leave the process.
inline unsigned WidthFor(std::uint64_t largest) {
  if (largest <= 0xFF) return 1;
  if (largest <= 0xFFFF) return 2;
  if (largest <= 0xFFFFFFFF) return 4;
  return 8;
}

template <typename T>
void StoreAs(std::uint8_t* p, std::uint64_t value) {
  const auto narrow = static_cast<T>(value);
  std::memcpy(p, &narrow, sizeof narrow);
}

inline void Store(std::uint8_t* p, unsigned width, std::uint64_t value) {
  switch (width) {
    case 1:
      *p = static_cast<std::uint8_t>(value);
      break;
    case 2:
      StoreAs<std::uint16_t>(p, value);
      break;
    case 4:
      StoreAs<std::uint32_t>(p, value);
      break;
    default:
      StoreAs<std::uint64_t>(p, value);
  }
}

}  // namespace listtrim
