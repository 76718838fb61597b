#include "platform/console.h"

#include <cstdio>
#include <string_view>

namespace listtrim {

bool WriteBytes(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

}  // namespace listtrim
