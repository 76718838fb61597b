#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace listtrim {

// The program's arguments, its name first, as main's `argc` and `argv` give
// them on Linux: bytes, passed on unchanged. On Windows main's arguments
// come in the system's ANSI code page, which has no place for most
// characters of a file name; there they are read again from the command line
// as Windows keeps it (UTF-16) and given in UTF-8, the core's encoding of
// file names.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// How the bytes of those arguments read as text, for messages that quote
// them: UTF-8 on Windows, as above; on Linux in the locale's encoding, as
// the user typed them.
enum class ArgumentEncoding : std::uint8_t { kUtf8, kLocale };
ArgumentEncoding ArgumentsEncoding();

}  // namespace listtrim
