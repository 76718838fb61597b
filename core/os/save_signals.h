#pragma once

namespace listtrim {

// Lets a save end cleanly when the user or the system asks the program to
// end. While one lives, SIGINT, SIGTERM and SIGHUP (those not ignored) only
// note that they came, and SIGXFSZ is ignored, so that a file-size limit is
// a failed write (EFBIG) rather than the end of the program. A save checks
// SaveSignalCaught() after every write and stops as a failure would.
//
// Made before the save's file and destroyed after it, so that the file has
// been cleaned up by then: the guard puts the earlier dispositions back and,
// when a signal came, raises it again with its default action, so that the
// program ends as that signal would have ended it.
class SaveSignalGuard {
 public:
  SaveSignalGuard();
  ~SaveSignalGuard();
  SaveSignalGuard(const SaveSignalGuard&) = delete;
  SaveSignalGuard& operator=(const SaveSignalGuard&) = delete;
};

// The signal a guard has noted, or 0.
int SaveSignalCaught();

// Ends the program at once as the signal a guard noted asks, for a caller
// that has left its files as they were and would otherwise wait for work
// in progress (a helper thread on a long line) before the guard's end could
// do it. Returns only where no signal was noted.
void EndBySaveSignal();

}  // namespace listtrim
