#include "core/read/text_file.h"

#include "core/failure/failure.h"
#include "core/failure/in_out_error.h"

namespace listtrim {
namespace {

// "No such file" is said both for a missing file and for a missing folder on
// its way; the file layer tells the two apart.
int OpenErrorCode(const std::string& name, const os::SystemError& error) {
  if (!error.Is(os::Condition::kMissing)) return error.IoCode(io_code::kReadFault);
  const auto folder = os::Calls().factsOf(os::FolderOf(name).c_str());
  return folder && folder->kind == os::FileFacts::Kind::kFolder ? io_code::kFileNotFound
                                                                : io_code::kPathNotFound;
}

}  // namespace

HandleSource::~HandleSource() { os::CloseQuietly(handle_); }

std::size_t HandleSource::Read(char* buffer, std::size_t size) {
  const auto n = os::Calls().read(handle_, buffer, size);
  if (n) return *n;
  if (n.Error().Is(os::Condition::kStopped)) throw StepCancelled();
  throw EInOutError(n.Error(), io_code::kReadFault);
}

bool HandleSource::ReadsFrom(const os::FileFacts& facts) const {
  if (!handle_.IsOpen()) return false;
  const auto own = os::Calls().facts(handle_);
  return own && own->device == facts.device && own->inode == facts.inode;
}

InputFile::InputFile(const std::string& name, Streams streams) {
  if (name.empty()) throw EInOutError(io_code::kPathNotFound);
  const bool read = streams == Streams::kRead;
  const auto opened =
      os::Calls().open(name.c_str(), read ? os::OpenFor::kStreamIn : os::OpenFor::kReading);
  if (!opened) {
    if (opened.Error().Is(os::Condition::kStopped)) throw StepCancelled();
    throw EInOutError(OpenErrorCode(name, opened.Error()));
  }
  handle_ = *opened;
  const auto facts = os::Calls().facts(handle_);
  const bool regular = facts && facts->kind == os::FileFacts::Kind::kRegular;
  if (!regular && (!read || !facts || facts->kind == os::FileFacts::Kind::kFolder)) {
    os::CloseQuietly(handle_);
    if (!read) throw EInOutError(io_code::kAccessDenied);
    if (!facts) throw EInOutError(facts.Error(), io_code::kReadFault);
    throw EInOutError(io_code::kIsFolder);
  }
  if (regular) size_ = facts->size;
}

void InputFile::Close() {
  if (!handle_.IsOpen()) return;
  // Emptied whatever close returns, so the destructor does not repeat a failed close.
  const auto closed = os::Calls().close(std::exchange(handle_, os::Handle()));
  if (!closed) throw EInOutError(closed.Error(), io_code::kReadFault);
}

DescriptorSource::DescriptorSource(os::Handle handle) {
  // A copy of its own, so that closing it leaves the caller's open.
  const auto copy = os::Calls().duplicate(handle);
  const auto modes = copy ? os::Calls().modes(*copy) : copy.Error();
  if (!modes || !modes->readable) {
    if (copy) static_cast<void>(os::Calls().close(*copy));
    throw EInOutError(io_code::kFileNotFound);
  }
  handle_ = *copy;
  const auto facts = os::Calls().facts(handle_);
  const auto position = os::Calls().position(handle_);
  // A 100-byte file standing at 30 has 70 left; past the end the unsigned subtraction would wrap,
  // so the size stays 0.
  if (facts && facts->kind == os::FileFacts::Kind::kRegular && position &&
      facts->size > *position) {
    size_ = facts->size - *position;
  }
}

void DescriptorSource::Close() { os::CloseQuietly(handle_); }

}  // namespace listtrim
