#include "core/list/list_rules.h"

#include <algorithm>

#include "core/os/bytes.h"

namespace listtrim {
namespace {

// The pieces of a saved line, one after another into memory.
struct IntoMemory {
  void Field(const char* bytes, std::size_t size) {
    os::MemCopy(to, bytes, size);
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
