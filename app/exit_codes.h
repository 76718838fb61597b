#pragma once

namespace listtrim {

// The program's exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;     // a step failed, or there is no display
inline constexpr int kExitUsageError = 2;  // the command line is wrong

}  // namespace listtrim
