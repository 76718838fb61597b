#include "core/save/in_place_file.h"

#include <algorithm>

#include "core/failure/failure.h"
#include "core/failure/in_out_error.h"
#include "core/os/save_signals.h"

namespace listtrim {
namespace {

// What the system is asked to copy at once, and where a signal may stop the
// copy, between steps that take some tens of milliseconds.
constexpr std::uint64_t kCopyStep = std::uint64_t{1} << 30;
constexpr std::uint64_t kStoppableCopyStep = std::uint64_t{64} << 20;

// A signal a stoppable copy stops at.
bool Stopped(OnSignal onSignal) { return onSignal == OnSignal::kStop && SaveSignalCaught() != 0; }

constexpr os::SystemError kStoppedCopy{os::Call::kCopy, os::SystemError::kStoppedBySignal};

// Calls `take(file)` with a spare file of each place in turn, the cheapest
// first, until it returns true (the file is then the caller's); gives the
// error of the last place that gave no file, or success.
template <typename Take>
os::Result<> EachSparePlace(const os::Target& target, Take take) {
  os::Result<> last = os::Done{};
  for (int place = 0;; ++place) {
    const auto file = os::Calls().spareFile(target, place);
    if (!file && file.Error().Is(os::Condition::kNoSuchPlace)) return last;
    if (!file) {
      last = file.Error();
    } else if (take(*file)) {
      return os::Done{};
    }
  }
}

}  // namespace

os::Result<> CopyBytes(os::Handle from, os::Handle to, std::uint64_t length, OnSignal onSignal) {
  const std::uint64_t step = onSignal == OnSignal::kStop ? kStoppableCopyStep : kCopyStep;
  for (std::uint64_t offset = 0; offset < length;) {
    if (Stopped(onSignal)) return kStoppedCopy;
    const auto n = os::Calls().copy(from, offset, to, offset,
                                    static_cast<std::size_t>(std::min(length - offset, step)));
    if (!n) return n.Error();
    if (*n == 0) return os::SystemError{os::Call::kCopy, os::SystemError::kEndedEarly};
    offset += *n;
  }
  return os::Done{};
}

os::Result<os::Handle> PassingFile(const os::Target& target) {
  os::Handle passing;
  const auto found = EachSparePlace(target, [&](os::Handle file) {
    passing = file;
    return true;
  });
  if (!found) return found.Error();
  return passing;
}

InPlaceFile::InPlaceFile(const os::Target& target, std::uint64_t newLength) {
  // Should the name have become a FIFO since it was looked at, the open does
  // not wait for a reader; the file is refused right after.
  const auto opened = os::Calls().openToOverwrite(target);
  if (!opened && !opened.Error().Is(os::Condition::kStopped)) {
    throw EInOutError(opened.Error(), io_code::kWriteFault);
  }
  if (opened) file_ = *opened;
  // A signal noted while the open waited for the lock ends the save before
  // it has begun.
  if (SaveSignalCaught() != 0) {
    os::CloseQuietly(file_);
    throw StepCancelled();
  }
  const auto facts = os::Calls().facts(file_);
  if (!facts) Fail(facts.Error().IoCode(io_code::kWriteFault));
  if (facts->kind != os::FileFacts::Kind::kRegular) Fail(io_code::kAccessDenied);
  // The length as the save before this one left it.
  oldLength_ = facts->size;
  Reserve(newLength);
  KeepCopy(target);
}

// The constructor's way out: nothing kept open, the file as it was.
void InPlaceFile::Fail(int code) {
  os::CloseQuietly(backup_);
  os::CloseQuietly(file_);
  throw EInOutError(code);
}

// Reserved past the end without moving it: the file is as it was, length and
// all, until the first write.
void InPlaceFile::Reserve(std::uint64_t newLength) {
  if (newLength == 0) return;
  const auto reserved = os::Calls().reserve(file_, newLength);
  // Where the file system cannot reserve, a full disk is found by a write,
  // and the copy undoes it.
  if (!reserved && !reserved.Error().Is(os::Condition::kUnsupported)) {
    // What was reserved past the end goes again.
    static_cast<void>(os::Calls().truncate(file_, oldLength_));
    Fail(reserved.Error().IoCode(io_code::kWriteFault));
  }
}

// The list's own room first: the copy goes where room is left for it.
void InPlaceFile::KeepCopy(const os::Target& target) {
  if (oldLength_ == 0) return;
  os::Result<> copied = os::Done{};
  static_cast<void>(EachSparePlace(target, [&](os::Handle backup) {
    backup_ = backup;
    copied = CopyBytes(file_, backup_, oldLength_, OnSignal::kStop);
    if (copied) return true;
    os::CloseQuietly(backup_);
    return copied.Error().Is(os::Condition::kStopped);
  }));
  if (backup_.IsOpen()) return;
  static_cast<void>(os::Calls().truncate(file_, oldLength_));
  if (!copied && copied.Error().Is(os::Condition::kStopped)) {
    os::CloseQuietly(file_);
    throw StepCancelled();
  }
  Fail(copied ? io_code::kDiskFull : copied.Error().IoCode(io_code::kWriteFault));
}

InPlaceFile::~InPlaceFile() {
  os::CloseQuietly(backup_);
  os::CloseQuietly(file_);
}

os::Result<> InPlaceFile::Finish(std::uint64_t written) {
  if (auto truncated = os::Calls().truncate(file_, written); !truncated) return truncated;
  return os::Calls().sync(file_);
}

void InPlaceFile::Restore(std::uint64_t overwritten) noexcept {
  const std::uint64_t changed = std::min(overwritten, oldLength_);
  if (changed > 0 && backup_.IsOpen()) static_cast<void>(CopyBytes(backup_, file_, changed));
  // Also drops what was written or reserved past the old end.
  static_cast<void>(os::Calls().truncate(file_, oldLength_));
  static_cast<void>(os::Calls().sync(file_));
}

}  // namespace listtrim
