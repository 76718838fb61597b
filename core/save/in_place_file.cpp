#include "core/save/in_place_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/failure/failure.h"
#include "core/failure/in_out_error.h"
#include "core/os/save_signals.h"

namespace listtrim {
namespace {

// What the system is asked to copy at once, and where a signal may stop the
// copy, between steps that take some tens of milliseconds.
constexpr std::uint64_t kCopyStep = std::uint64_t{1} << 30;
constexpr std::uint64_t kStoppableCopyStep = std::uint64_t{64} << 20;
// Tries at a free name for a copy that cannot go without one.
constexpr int kNameTries = 100;

void CloseQuietly(os::Handle& handle) {
  if (handle.IsOpen()) static_cast<void>(os::Calls().close(std::exchange(handle, os::Handle())));
}

// A signal a stoppable copy stops at.
bool Stopped(OnSignal onSignal) { return onSignal == OnSignal::kStop && SaveSignalCaught() != 0; }

constexpr os::SystemError kStoppedCopy{os::Call::kCopy, os::SystemError::kStoppedBySignal};

// A name for a copy in a folder without unnamed files.
std::string CopyName() {
  constexpr std::string_view kDigits =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uint64_t bits = os::Calls().unguessable();
  std::string name = ".listtrim-copy-";
  for (int i = 0; i < 6; ++i, bits /= kDigits.size()) name += kDigits[bits % kDigits.size()];
  return name;
}

// An unnamed file in the folder named `place`; where the file system has no
// unnamed files, a named one that loses its name at once.
os::Result<os::Handle> UnnamedIn(const std::string& place) {
  const auto opened = os::Calls().open(os::Handle(), place.c_str(), os::OpenFor::kFolder, 0);
  if (!opened) return opened.Error();
  os::Handle folder = *opened;
  auto file = os::Calls().openUnnamed(folder, 0600);
  for (int attempt = 0; !file && file.Error().Is(os::Condition::kUnsupported); ++attempt) {
    const std::string name = CopyName();
    file = os::Calls().open(folder, name.c_str(), os::OpenFor::kCreating, 0600);
    if (file) {
      static_cast<void>(os::Calls().remove(folder, name.c_str()));
    } else if (!file.Error().Is(os::Condition::kExists) || attempt == kNameTries) {
      break;
    }
  }
  CloseQuietly(folder);
  return file;
}

// Where a file of bytes on their way may go, in this order: "" for the target's
// own folder, then $TMPDIR, then /tmp. In UTF-8, as every name the table
// takes (a Windows user's folder may hold any letter).
std::vector<std::string> PassingPlaces() {
  std::error_code noTemporaryFolder;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(noTemporaryFolder);
  const std::u8string utf8 = temporary.u8string();
  return {std::string(), noTemporaryFolder ? "/tmp" : std::string(utf8.begin(), utf8.end()),
          "/tmp"};
}

os::Result<os::Handle> UnnamedAt(os::Handle folder, const std::string& place) {
  return place.empty() ? os::Calls().openUnnamed(folder, 0600) : UnnamedIn(place);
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

os::Result<os::Handle> PassingFile(os::Handle folder) {
  const std::vector<std::string> places = PassingPlaces();
  auto file = UnnamedAt(folder, places.front());
  for (std::size_t i = 1; !file && i < places.size(); ++i) file = UnnamedAt(folder, places[i]);
  return file;
}

InPlaceFile::InPlaceFile(os::Handle folder, const std::string& base, std::uint64_t newLength) {
  // Should the name have become a FIFO since it was looked at, the open does
  // not wait for a reader; the file is refused right after.
  const auto opened = os::Calls().open(folder, base.c_str(), os::OpenFor::kWriting, 0);
  if (!opened) throw EInOutError(opened.Error(), io_code::kWriteFault);
  file_ = *opened;
  const auto facts = os::Calls().facts(file_);
  if (!facts) Fail(facts.Error().IoCode(io_code::kWriteFault));
  if (facts->kind != os::FileFacts::Kind::kRegular) Fail(io_code::kAccessDenied);
  Lock();
  Reserve(newLength);
  KeepCopy(folder);
}

// The constructor's way out: nothing kept open, the file as it was.
void InPlaceFile::Fail(int code) {
  CloseQuietly(backup_);
  CloseQuietly(file_);
  throw EInOutError(code);
}

// A file system without locks is written unlocked. A signal noted while
// waiting ends the save before it has begun.
void InPlaceFile::Lock() {
  static_cast<void>(os::Calls().lock(file_));
  if (SaveSignalCaught() != 0) {
    CloseQuietly(file_);
    throw StepCancelled();
  }
  // The length as the save before this one left it.
  const auto facts = os::Calls().facts(file_);
  if (!facts) Fail(facts.Error().IoCode(io_code::kWriteFault));
  oldLength_ = facts->size;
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
void InPlaceFile::KeepCopy(os::Handle folder) {
  if (oldLength_ == 0) return;
  os::Result<> copied = os::Done{};
  for (const std::string& place : PassingPlaces()) {
    const auto backup = UnnamedAt(folder, place);
    if (!backup) continue;
    backup_ = *backup;
    copied = CopyBytes(file_, backup_, oldLength_, OnSignal::kStop);
    if (copied) return;
    CloseQuietly(backup_);
    if (copied.Error().Is(os::Condition::kStopped)) break;
  }
  static_cast<void>(os::Calls().truncate(file_, oldLength_));
  if (!copied && copied.Error().Is(os::Condition::kStopped)) {
    CloseQuietly(file_);
    throw StepCancelled();
  }
  Fail(copied ? io_code::kDiskFull : copied.Error().IoCode(io_code::kWriteFault));
}

InPlaceFile::~InPlaceFile() {
  CloseQuietly(backup_);
  CloseQuietly(file_);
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
