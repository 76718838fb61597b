#include "platform/window_program.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "core/os/system_calls.h"
#include "platform/own_path.h"

namespace listtrim {

std::optional<int> RunWindowProgram(std::initializer_list<const char*> places, char** argv) {
  const std::string self = OwnPath();
  if (self.empty()) return std::nullopt;
  // The folder with its separator: the path without the program's own name.
  const std::string folder = self.substr(0, self.size() - os::BaseOf(self).size());
  for (const char* place : places) {
    if (const std::optional<int> status = StartWindowProgram(folder + place, self, argv)) {
      return status;
    }
  }
  return std::nullopt;
}

}  // namespace listtrim
