#include "core/list/list_rules.h"

#include <algorithm>
#include <cstring>

#include "core/os/last_byte.h"

namespace listtrim {
namespace {

// memcpy for the short fields of a saved line: moves of fixed size, the last
// one overlapping, where the compiler's inline memcpy pays a string
// instruction's start-up for every field.
void CopyField(char* to, const char* from, std::size_t size) {
  if (size >= 16) {
    if (size > 64) {
      std::memcpy(to, from, size);
      return;
    }
    for (std::size_t at = 0; at + 16 < size; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

// The pieces of a saved line, one after another into memory.
struct IntoMemory {
  void Field(const char* bytes, std::size_t size) {
    CopyField(to, bytes, size);
    to += size;
  }
  void Byte(char c) { *to++ = c; }
  char* to;
};

}  // namespace

std::string_view LineText(std::string_view piece, std::string& scratch) {
  if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
  if (os::FirstByte(piece.data(), piece.size(), '\r') == nullptr) return piece;
  scratch.assign(piece);
  std::erase(scratch, '\r');
  return scratch;
}

std::size_t CutLength(std::string_view path) {
  const char* slash = os::LastByte(path.data(), path.size(), '/');
  return slash ? static_cast<std::size_t>(slash - path.data()) : 0;
}

std::size_t CutLength(std::string_view path, int cuts) {
  for (int i = 0; i < cuts && !path.empty(); ++i) path = path.substr(0, CutLength(path));
  return path.size();
}

std::size_t CutsToEmpty(std::string_view path) {
  if (path.empty()) return 0;
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) + 1;
}

std::size_t WriteSavedLine(const char* bytes, std::span<const std::size_t> ends, char* to) {
  IntoMemory out{to};
  PutSavedLine(bytes, ends, out);
  return static_cast<std::size_t>(out.to - to);
}

std::string EmptySavedLine() {
  std::string line(SavedLineLength(0), '\0');
  WriteSavedLine("", {}, line.data());
  return line;
}

}  // namespace listtrim
