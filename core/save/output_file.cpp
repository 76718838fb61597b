#include "core/save/output_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/failure/failure.h"
#include "core/failure/in_out_error.h"
#include "core/os/save_signals.h"
#include "core/save/exit_registry.h"
#include "core/save/in_place_file.h"
#include "core/save/save_target.h"

namespace listtrim {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// What one write is given at most.
constexpr std::size_t kMostPerWrite = std::size_t{16} << 20;

[[noreturn]] void ThrowWriteError(const os::SystemError& error) {
  throw EInOutError(error, io_code::kWriteFault);
}

// Why no new file could take the target's place: false where none may (the
// folder takes no new file after all, or the new file cannot have the old
// one's owner); any other error is thrown.
bool NoNewFile(const os::SystemError& error) {
  if (error.Is(os::Condition::kMissing)) throw EInOutError(io_code::kPathNotFound);
  if (error.Is(os::Condition::kDenied) || error.Is(os::Condition::kNotPermitted)) return false;
  ThrowWriteError(error);
}

}  // namespace

OutputFile::OutputFile(const std::string& name, const std::function<std::uint64_t()>& length,
                       NamedStreams streams)
    : OutputFile(FindSaveTarget(name), length, streams) {}

OutputFile::OutputFile(os::Handle stream)
    : OutputFile(os::Target{.handle = stream, .held = os::Handle(), .name = {}}, nullptr,
                 NamedStreams::kWritten) {}

OutputFile::OutputFile(os::Target target, const std::function<std::uint64_t()>& length,
                       NamedStreams streams)
    : target_(std::move(target)), buffer_(kBufferSize) {
  try {
    TargetFacts facts = LookAtTarget(target_);
    facts.namedStreams = streams == NamedStreams::kWritten;
    existed_ = facts.exists;
    RouteChoice choice = ChooseRoute(facts);
    if (choice.route == Route::kReplace && !CreateReplacement()) {
      facts.replaceable = false;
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
    LeaveOffAtExit(this);
  } catch (...) {
    Abandon();
    throw;
  }
}

// The stream's own copy, or the FIFO or device of the name, opened as a
// shell's redirection opens it.
void OutputFile::OpenStream() {
  const auto opened = target_.handle.IsOpen() ? os::Calls().duplicate(target_.handle)
                                              : os::Calls().openStream(target_);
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

// Makes the new file that is to take the target's place. False where none
// may; throws EInOutError where none can be made.
bool OutputFile::CreateReplacement() {
  auto made = os::Calls().makeReplacement(target_, existed_);
  if (!made) return NoNewFile(made.Error());
  replacement_ = std::move(*made);
  file_ = replacement_.file;
  return true;
}

void OutputFile::OpenInPlace(std::uint64_t length) {
  inPlace_ = std::make_unique<InPlaceFile>(target_, length);
  file_ = inPlace_->File();
}

// For a text whose length is known only once it is written.
void OutputFile::OpenPassingFile() {
  const auto file = PassingFile(target_);
  if (!file) ThrowWriteError(file.Error());
  file_ = *file;
}

OutputFile::~OutputFile() {
  Abandon();
  ForgetAtExit(this);
}

void OutputFile::Abandon() noexcept {
  if (done_) return;
  done_ = true;
  if (inPlace_) {
    inPlace_->Restore(written_);
    inPlace_.reset();  // closes file_
    file_ = os::Handle();
  }
  if (replacement_.file.IsOpen()) {
    os::Calls().dropReplacement(replacement_, target_);
    file_ = os::Handle();
  }
  os::CloseQuietly(file_);
  os::CloseQuietly(target_.held);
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
        CopyReplacementInPlace(std::exchange(file_, os::Handle()));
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
  // Its file is file_, which holds the target's name by now.
  replacement_ = os::Replacement();
  const auto closed =
      file_.IsOpen() ? os::Calls().close(std::exchange(file_, os::Handle())) : os::Done{};
  os::CloseQuietly(target_.held);
  if (!closed) ThrowWriteError(closed.Error());
}

void OutputFile::CommitReplacement() {
  if (const auto synced = os::Calls().sync(file_); !synced) Fail(synced.Error());
  const auto replaced = os::Calls().replace(replacement_, target_, existed_);
  if (replaced) return;
  const os::SystemError& error = replaced.Error();
  if (error.call == os::Call::kFlushNames) {
    // The new file has the target's name: nothing to leave off.
    done_ = true;
    replacement_ = os::Replacement();
    os::CloseQuietly(file_);
    os::CloseQuietly(target_.held);
    ThrowWriteError(error);
  }
  if (!existed_ || !InPlaceServesRefusedReplace(error)) Fail(error);
  // The replacement, with no name beside the target by now, holds the text
  // for the target's own file.
  file_ = os::Handle();
  CopyReplacementInPlace(std::exchange(replacement_.file, os::Handle()));
}

// The text went to a file of its own, as the target would not be replaced
// or its length was not known: it goes into the target in place now.
void OutputFile::CopyReplacementInPlace(os::Handle text) {
  try {
    OpenInPlace(written_);
  } catch (...) {
    os::CloseQuietly(text);
    throw;
  }
  const auto copied = CopyBytes(text, file_, written_, OnSignal::kStop);
  os::CloseQuietly(text);
  CheckSignals();
  if (!copied) Fail(copied.Error());
  route_ = Route::kInPlace;
  if (const auto finished = inPlace_->Finish(written_); !finished) Fail(finished.Error());
}

}  // namespace listtrim
