#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/window_program.h"

namespace listtrim {

std::optional<int> StartWindowProgram(const std::string& program, const std::string& self,
                                      char** argv) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread runs yet
  if (::setenv(kEntryVariable, self.c_str(), 1) != 0) return std::nullopt;
  ::execv(program.c_str(), argv);
  // Only where it could not start.
  return std::nullopt;
}

}  // namespace listtrim
