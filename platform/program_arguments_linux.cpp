#include <string>
#include <vector>

#include "platform/program_arguments.h"

namespace listtrim {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

ArgumentEncoding ArgumentsEncoding() { return ArgumentEncoding::kLocale; }

}  // namespace listtrim
