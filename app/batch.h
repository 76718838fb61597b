#pragma once

#include <optional>
#include <string>

namespace listtrim {

// The batch mode: the three steps without a window, through the same core.
// Gives what loading `input` into a grid as the window has it at start,
// cutting its path column `cuts` times and saving it to `output` gives, in
// one streamed pass (StreamList) that holds a few blocks of the list at a
// time. The first failure ends the run: a failed load or save leaves a file
// `output` as a failed save in the window does.
//
// "-" as `input` reads standard input, as `output` writes standard output,
// from where they stand and whatever they are (a pipe, a file). A name that
// is no regular file, a FIFO, /dev/stdin, a process substitution's
// /dev/fd/N, /dev/null or another device, is read or written as a stream as
// well; a folder is refused. To a stream, what was written before a failure
// stays: the rows before a failing line. A stream into the very file being
// read is refused before a byte is written.
//
// Returns nothing on success, or the text the error box would show for the
// failure (UTF-8) after the name of the file it concerns and ": ", "-" named
// as kStandardInputName or kStandardOutputName; memory running out concerns
// no file. Needs no display and no application object.
inline constexpr const char* kStandardStream = "-";
inline constexpr const char* kStandardInputName = "Standardeingabe";
inline constexpr const char* kStandardOutputName = "Standardausgabe";

std::optional<std::string> RunBatch(const std::string& input, const std::string& output, int cuts);

}  // namespace listtrim
