#pragma once

#include <cstdint>

#include "core/failure/failure.h"

namespace listtrim {

// How a long step tells the one who started it how far it got, and learns
// that the user wants it stopped. A step calls Report() from the thread it
// runs on, now and then (every few milliseconds of work, never per byte), and
// once more when it is done. Steps take it as an optional pointer: null means
// nobody is watching.
class StepProgress {
 public:
  virtual ~StepProgress() = default;

  // `done` of `total` units of the step's own kind (bytes of the file for a
  // load, rows for a cut or a save). Returns false when the step is to stop:
  // a step that can stop then throws StepCancelled; one that cannot (the
  // cut) runs on to its end.
  virtual bool Report(std::uint64_t done, std::uint64_t total) = 0;

  // How many rows the step has gone through, of `total` (0: not known, as
  // for a load), told right before a Report(); for showing, not measuring.
  virtual void Rows(std::uint64_t /*rows*/, std::uint64_t /*total*/) {}
};

}  // namespace listtrim
