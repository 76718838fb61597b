#include "core/list/saved_line_writers.h"

#include <cstring>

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

std::size_t WriteSavedLine(const char* bytes, std::span<const std::size_t> ends, char* to) {
  IntoMemory out{to};
  PutSavedLine(bytes, ends, out);
  return static_cast<std::size_t>(out.to - to);
}

std::size_t JoinSavedLineInPlace(char* to, std::span<const std::size_t> ends) {
  // Each field moves towards the line's start by the separators it lacks
  // before it, so that none is overwritten before it has moved.
  struct Moving {
    void Field(const char* bytes, std::size_t size) {
      std::memmove(at, bytes, size);
      at += size;
    }
    void Byte(char c) { *at++ = c; }
    char* at;
  } out{to};
  PutSavedLine(to + kShownColumns - 1, ends, out);
  return static_cast<std::size_t>(out.at - to);
}

std::string EmptySavedLine() {
  std::string line(SavedLineLength(0), '\0');
  WriteSavedLine("", {}, line.data());
  return line;
}

}  // namespace listtrim
