#pragma once

#include <optional>
#include <string>

namespace listtrim {

// The batch mode: the three steps without a window, through the same core.
// Loads `input` into a grid as the window has it at start, cuts its path
// column `cuts` times and saves it to `output`. The first failure ends the
// run, so a failed load saves nothing, and a failed save leaves `output` as a
// failed save in the window does.
//
// "-" as `input` reads standard input, as `output` writes standard output,
// from where they stand and whatever they are (a pipe, a file). To a stream,
// what was written before a failure stays.
//
// Returns nothing on success, or the text the error box would show for the
// failure (UTF-8). Needs no display and no application object.
inline constexpr const char* kStandardStream = "-";

std::optional<std::string> RunBatch(const std::string& input, const std::string& output, int cuts);

}  // namespace listtrim
