#pragma once

#include <cstdint>

#include "core/os/system_calls.h"

namespace listtrim {

// The target's own file, opened to be overwritten from its first byte, with
// what it takes to undo that.
//
// Before the caller may write, the file is locked (exclusive: a second save
// in place waits for the first instead of blending with it), its old bytes
// are copied where a failure can restore them from, and room for the new
// length is reserved without changing the file's length. The copy is a
// spare file (SystemCalls::spareFile) in the first place that has room for
// it: on Linux the target's folder first, where the file system's copy
// shares the old blocks on file systems that copy on write (btrfs, XFS), so
// that it costs no room and the restore works on a full disk; else the
// temporary folder. When no room can be found for it, the constructor
// refuses the save with the file untouched.
class InPlaceFile {
 public:
  // Throws EInOutError, or StepCancelled when a signal came while it waited
  // for the lock, leaving the file as it was.
  InPlaceFile(const os::Target& target, std::uint64_t newLength);
  // Closes the file and drops the copy; restores nothing by itself.
  ~InPlaceFile();
  InPlaceFile(const InPlaceFile&) = delete;
  InPlaceFile& operator=(const InPlaceFile&) = delete;

  // Open for writing, at offset 0.
  os::Handle File() const { return file_; }

  // Cuts the file to `written` bytes and flushes it to the disk. Returns
  // success or the error, after which Restore() is still possible.
  os::Result<> Finish(std::uint64_t written);

  // Puts the old bytes back over the first `overwritten` ones, gives the file
  // its old length and flushes it: the file is byte for byte as it was. Safe
  // to call from an exit handler.
  void Restore(std::uint64_t overwritten) noexcept;

 private:
  [[noreturn]] void Fail(int code);
  void Reserve(std::uint64_t newLength);
  void KeepCopy(const os::Target& target);

  os::Handle file_;
  os::Handle backup_;
  std::uint64_t oldLength_ = 0;
};

// A spare file for bytes on their way, in the first place that gives one
// (SystemCalls::spareFile); the error of the last place tried where none
// does.
os::Result<os::Handle> PassingFile(const os::Target& target);

// Whether a copy stops at a signal a SaveSignalGuard noted.
enum class OnSignal : std::uint8_t { kGoOn, kStop };

// Copies the first `length` bytes of `from` over those of `to`, sharing
// blocks where the file system can. Returns success or the error;
// SystemError::kEndedEarly when `from` ends early. With OnSignal::kStop it
// looks for a signal between steps of a few tens of MiB and stops with an
// error that Is(Condition::kStopped).
os::Result<> CopyBytes(os::Handle from, os::Handle to, std::uint64_t length,
                       OnSignal onSignal = OnSignal::kGoOn);

}  // namespace listtrim
