#pragma once

#include <cstdio>
#include <string_view>

namespace listtrim {

// Writes `text`, UTF-8, to `stream` and flushes it; false when not all of it
// could be written, for example to a full disk. Where `stream` is a console
// of Windows, the text goes to it as UTF-16, which it shows as it is: bytes
// it would read in its own code page (850 in a German cmd), turning every
// "ü" into two signs. Everywhere else as WriteBytes() writes it.
bool WriteText(std::FILE* stream, std::string_view text);

// Writes `text` to `stream` as it is, through the C library's stream and its
// mode, and flushes it; false when not all of it could be written.
bool WriteBytes(std::FILE* stream, std::string_view text);

}  // namespace listtrim
