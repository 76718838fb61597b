#include <unistd.h>

#include <cstddef>
#include <string>

#include "platform/own_path.h"

namespace listtrim {

std::string OwnPath() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path;
}

}  // namespace listtrim
