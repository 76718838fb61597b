#include "core/list/list_rules.h"

#include <algorithm>
#include <cstring>

#include "core/os/bytes.h"

namespace listtrim {

std::size_t TextEnd(std::string_view bytes, std::size_t from) {
  while (const char* found = os::FirstByte(bytes.data() + from, bytes.size() - from, kEndOfInput)) {
    const auto at = static_cast<std::size_t>(found - bytes.data());
    if (at == 0 || bytes[at - 1] == kLineFeed) return at;
    from = at + 1;
  }
  return bytes.size();
}

std::size_t WholeLinesEnd(std::string_view bytes, std::size_t from) {
  const char* feed = os::LastByte(bytes.data() + from, bytes.size() - from, kLineFeed);
  return feed ? static_cast<std::size_t>(feed - bytes.data()) + 1 : 0;
}

std::string_view LineText(char* piece, std::size_t size) {
  if (size > 0 && piece[size - 1] == '\r') --size;
  const char* found = os::FirstByte(piece, size, '\r');
  if (found == nullptr) return {piece, size};
  const char* const end = piece + size;
  // The bytes between two carriage returns move up over the ones before.
  char* to = piece + (found - piece);
  for (const char* from = to + 1; from < end;) {
    const char* next = os::FirstByte(from, static_cast<std::size_t>(end - from), '\r');
    const char* stop = next ? next : end;
    std::memmove(to, from, static_cast<std::size_t>(stop - from));
    to += stop - from;
    from = stop + 1;
  }
  return {piece, static_cast<std::size_t>(to - piece)};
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

}  // namespace listtrim
