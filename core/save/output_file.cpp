#include "core/save/output_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/failure/failure.h"
#include "core/failure/in_out_error.h"
#include "core/os/save_signals.h"
#include "core/save/in_place_file.h"

namespace listtrim {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// What one write is given at most.
constexpr std::size_t kMostPerWrite = std::size_t{16} << 20;
// Tries at a free random name before giving up.
constexpr int kNameTries = 100;

[[noreturn]] void ThrowWriteError(const os::SystemError& error) {
  throw EInOutError(error, io_code::kWriteFault);
}

// A short name for a new file that no other program guesses easily.
std::string RandomName() {
  const std::uint64_t bits = os::Calls().unguessable();
  std::string name = ".listtrim-";
  for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(bits >> shift) & 15];
  return name;
}

void CloseQuietly(os::Handle& handle) {
  if (handle.IsOpen()) static_cast<void>(os::Calls().close(std::exchange(handle, os::Handle())));
}

// Why no new file could be made: false where none may take the target's
// place (the folder takes no new file after all, or the new file cannot
// have the old one's owner); any other error is thrown.
bool NoNewFile(const os::SystemError& error) {
  if (error.Is(os::Condition::kMissing)) throw EInOutError(io_code::kPathNotFound);
  if (error.Is(os::Condition::kDenied) || error.Is(os::Condition::kNotPermitted)) return false;
  ThrowWriteError(error);
}

// Files open while the program may exit from under them (Qt ends the
// program with exit() when the display goes away): an exit handler leaves
// each off, so that no target stays half written and no name is left over.
std::mutex openFilesMutex;
std::vector<OutputFile*>& OpenFiles() {
  static std::vector<OutputFile*> files;
  return files;
}

void AbandonOpenFiles() {
  const std::lock_guard<std::mutex> lock(openFilesMutex);
  for (OutputFile* file : OpenFiles()) file->Abandon();
}

void Register(OutputFile* file) {
  // The list first, so that exit destroys it only after the handler ran.
  OpenFiles();
  static const bool registered = std::atexit(&AbandonOpenFiles) == 0;
  static_cast<void>(registered);
  const std::lock_guard<std::mutex> lock(openFilesMutex);
  OpenFiles().push_back(file);
}

void Unregister(OutputFile* file) {
  const std::lock_guard<std::mutex> lock(openFilesMutex);
  std::erase(OpenFiles(), file);
}

}  // namespace

OutputFile::OutputFile(const std::string& name, const std::function<std::uint64_t()>& length,
                       NamedStreams streams)
    : target_(FollowToSaveTarget(name)), buffer_(kBufferSize) {
  if (!target_.handle.IsOpen()) folder_ = OpenTargetFolder(target_);
  try {
    os::FileFacts existing;
    TargetFacts facts = LookAtTarget(target_, folder_, existing);
    facts.namedStreams = streams == NamedStreams::kWritten;
    existed_ = facts.exists;
    folderAppendOnly_ = facts.folderAppendOnly;
    RouteChoice choice = ChooseRoute(facts);
    if (choice.route == Route::kReplace && !CreateReplacement(facts.exists ? &existing : nullptr)) {
      facts.folderTakesNewFiles = false;
      choice = ChooseRoute(facts);
    }
    route_ = choice.route;
    switch (choice.route) {
      case Route::kRefuse:
        throw EInOutError(choice.ioCode);
      case Route::kStream:
        OpenStream();
        break;
      case Route::kInPlace:
        if (length) {
          OpenInPlace(length());
        } else {
          OpenPassingFile();
        }
        break;
      case Route::kReplace:
        break;
    }
    // Its memory may run out too: the new file, where it has a name, goes.
    Register(this);
  } catch (...) {
    Abandon();
    throw;
  }
}

// The descriptor's own copy, or the FIFO or device of the name, opened as a
// shell's redirection opens it.
void OutputFile::OpenStream() {
  const auto opened = target_.handle.IsOpen() ? os::Calls().duplicate(target_.handle)
                                              : os::Calls().open(folder_, target_.base.c_str(),
                                                                 os::OpenFor::kStreamOut, 0);
  if (!opened) {
    if (opened.Error().Is(os::Condition::kStopped)) throw StepCancelled();
    ThrowWriteError(opened.Error());
  }
  file_ = *opened;
}

std::optional<os::FileFacts> OutputFile::StreamFacts() const {
  if (route_ != Route::kStream || !file_.IsOpen()) return std::nullopt;
  const auto facts = os::Calls().facts(file_);
  if (!facts) return std::nullopt;
  return *facts;
}

// Makes the new file in the target's folder and gives it the old file's
// owner, group and permission bits. False where no new file may take the
// target's place; throws EInOutError where none can be made.
bool OutputFile::CreateReplacement(const os::FileFacts* existing) {
  // The kernel applies the umask and the folder's default ACL to a new file;
  // a file that replaces another starts private and gets its bits below.
  const std::uint32_t permissions = existing ? 0600 : 0666;
  // Read as well: should the rename be refused, the text is copied from it.
  auto file = os::Calls().openUnnamed(folder_, permissions);
  if (!file) {
    if (!file.Error().Is(os::Condition::kUnsupported)) return NoNewFile(file.Error());
    // No unnamed files here: a hidden name from the start, which an
    // append-only folder would keep for good.
    if (folderAppendOnly_) return false;
    for (int attempt = 0; !file; ++attempt) {
      std::string temporary = RandomName();
      file = os::Calls().open(folder_, temporary.c_str(), os::OpenFor::kCreating, permissions);
      if (file) {
        temporary_ = std::move(temporary);
      } else if (!file.Error().Is(os::Condition::kExists) || attempt == kNameTries) {
        return NoNewFile(file.Error());
      }
    }
  }
  file_ = *file;
  if (!existing) return true;

  const auto drop = [this](const os::SystemError& error) {
    CloseQuietly(file_);
    if (!temporary_.empty()) static_cast<void>(os::Calls().remove(folder_, temporary_.c_str()));
    temporary_.clear();
    return error;
  };
  const auto created = os::Calls().facts(file_);
  if (!created) ThrowWriteError(drop(created.Error()));
  if (created->owner != existing->owner || created->group != existing->group) {
    if (const auto given = os::Calls().giveOwner(file_, existing->owner, existing->group); !given) {
      const os::SystemError error = drop(given.Error());
      if (error.Is(os::Condition::kNotPermitted)) return false;
      ThrowWriteError(error);
    }
  }
  // After the owner, whose change may clear the set-user-ID and set-group-ID
  // bits.
  if (const auto set = os::Calls().setPermissions(file_, existing->permissions); !set) {
    ThrowWriteError(drop(set.Error()));
  }
  return true;
}

void OutputFile::OpenInPlace(std::uint64_t length) {
  inPlace_ = std::make_unique<InPlaceFile>(folder_, target_.base, length);
  file_ = inPlace_->File();
}

// For a text whose length is known only once it is written.
void OutputFile::OpenPassingFile() {
  const auto file = PassingFile(folder_);
  if (!file) ThrowWriteError(file.Error());
  file_ = *file;
}

OutputFile::~OutputFile() {
  Abandon();
  Unregister(this);
}

void OutputFile::Abandon() noexcept {
  if (done_) return;
  done_ = true;
  if (inPlace_) {
    inPlace_->Restore(written_);
    inPlace_.reset();  // closes file_
    file_ = os::Handle();
  }
  CloseQuietly(file_);
  if (!temporary_.empty()) static_cast<void>(os::Calls().remove(folder_, temporary_.c_str()));
  temporary_.clear();
  CloseQuietly(folder_);
}

// Leaves off, then lets the error out.
void OutputFile::Fail(const os::SystemError& error) {
  Abandon();
  ThrowWriteError(error);
}

void OutputFile::CheckSignals() const {
  if (SaveSignalCaught() != 0) throw StepCancelled();
}

void OutputFile::Write(std::string_view text) {
  if (buffer_.size() - used_ < text.size()) {
    Flush();
    // A text as large as the buffer goes out straight from where it is
    // rather than through a copy of its own size.
    if (text.size() >= buffer_.size()) {
      WriteOut(text.data(), text.size());
      return;
    }
  }
  if (text.empty()) return;
  std::memcpy(buffer_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

char* OutputFile::Room(std::size_t size) {
  if (buffer_.size() - used_ < size) {
    Flush();
    if (buffer_.size() < size) return nullptr;
  }
  return buffer_.data() + used_;
}

void OutputFile::Flush() {
  WriteOut(buffer_.data(), used_);
  used_ = 0;
}

void OutputFile::WriteOut(const char* bytes, std::size_t size) {
  while (size > 0) {
    // In steps, so that a signal is seen between them also in a long line.
    const auto n = os::Calls().write(file_, bytes, std::min(size, kMostPerWrite));
    if (n) {
      bytes += *n;
      size -= *n;
      written_ += *n;
    }
    // A signal noted while the write waited, or during it.
    CheckSignals();
    if (!n) Fail(n.Error());
  }
}

void OutputFile::Close() {
  Flush();
  CheckSignals();
  switch (route_) {
    case Route::kStream: {
      // A pipe or a terminal has nothing to flush; a file does.
      const auto facts = os::Calls().facts(file_);
      if (facts && facts->kind == os::FileFacts::Kind::kRegular) {
        const auto synced = os::Calls().sync(file_);
        if (!synced && !synced.Error().Is(os::Condition::kUnsupported)) Fail(synced.Error());
      }
      break;
    }
    case Route::kInPlace:
      if (!inPlace_) {
        CopyReplacementInPlace();
      } else if (const auto finished = inPlace_->Finish(written_); !finished) {
        Fail(finished.Error());
      }
      break;
    case Route::kReplace:
      CommitReplacement();
      break;
    case Route::kRefuse:
      break;
  }
  done_ = true;
  if (inPlace_) {
    inPlace_.reset();
    file_ = os::Handle();
  }
  const auto closed =
      file_.IsOpen() ? os::Calls().close(std::exchange(file_, os::Handle())) : os::Done{};
  CloseQuietly(folder_);
  if (!closed) ThrowWriteError(closed.Error());
}

// Names the unnamed replacement: straight under the target's name when that
// is new (true), else under a temporary name, to be renamed over the target.
bool OutputFile::NameUnnamedReplacement() {
  // A new name needs no rename: the file takes it straight away, unless
  // another program made that file in between.
  if (!existed_) {
    const auto named = os::Calls().link(file_, folder_, target_.base.c_str());
    if (named) return true;
    if (!named.Error().Is(os::Condition::kExists)) Fail(named.Error());
  }
  os::SystemError error;
  for (int attempt = 0; attempt <= kNameTries; ++attempt) {
    std::string temporary = RandomName();
    const auto named = os::Calls().link(file_, folder_, temporary.c_str());
    if (named) {
      temporary_ = std::move(temporary);
      return false;
    }
    if (!named.Error().Is(os::Condition::kExists)) Fail(named.Error());
    error = named.Error();
  }
  Fail(error);
}

void OutputFile::CommitReplacement() {
  if (const auto synced = os::Calls().sync(file_); !synced) Fail(synced.Error());
  if (temporary_.empty() && NameUnnamedReplacement()) {
    const auto synced = os::Calls().sync(folder_);
    if (!synced && !synced.Error().Is(os::Condition::kUnsupported)) Fail(synced.Error());
    return;
  }
  const auto renamed =
      os::Calls().rename(folder_, temporary_.c_str(), folder_, target_.base.c_str());
  if (!renamed) {
    static_cast<void>(os::Calls().remove(folder_, temporary_.c_str()));
    temporary_.clear();
    if (!existed_ || !InPlaceServesRefusedRename(renamed.Error())) Fail(renamed.Error());
    CopyReplacementInPlace();
    return;
  }
  temporary_.clear();
  // The new name is only safe on the disk once the folder is too.
  const auto synced = os::Calls().sync(folder_);
  if (!synced && !synced.Error().Is(os::Condition::kUnsupported)) {
    done_ = true;  // the new file has its name: nothing to leave off
    ThrowWriteError(synced.Error());
  }
}

// The text went to a file of its own, as the target would not be replaced
// or its length was not known: it goes into the target in place now.
void OutputFile::CopyReplacementInPlace() {
  os::Handle replacement = std::exchange(file_, os::Handle());
  try {
    OpenInPlace(written_);
  } catch (...) {
    CloseQuietly(replacement);
    throw;
  }
  const auto copied = CopyBytes(replacement, file_, written_, OnSignal::kStop);
  CloseQuietly(replacement);
  CheckSignals();
  if (!copied) Fail(copied.Error());
  route_ = Route::kInPlace;
  if (const auto finished = inPlace_->Finish(written_); !finished) Fail(finished.Error());
}

}  // namespace listtrim
