#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/os/system_calls.h"
#include "core/save/save_route.h"
#include "core/save/save_target.h"

namespace listtrim {

class InPlaceFile;

// A text file written through one large buffer, replacing whatever the
// target name held. Whatever happens before Close() returns, a failure, a
// stop, a signal noted by a SaveSignalGuard or the program's exit, an
// existing file of that name is left byte for byte as it was.
//
// The text normally goes to a new, unnamed file in the target's folder, which
// gets a name and takes the target's place only once Close() has flushed it
// to the disk; a program killed before then leaves nothing behind. Where the
// file system has no unnamed files, a hidden named one is used, which only a
// kill (SIGKILL, a crash) can leave behind. The new file gets the old one's
// owner, group and permission bits; a file of a new name gets what the umask
// and the folder's default ACL give.
//
// The target is written in place instead where replacing it would lose
// something or is not allowed: when it has other hard links (they would keep
// the old text), when its owner or group cannot be given to a new file, when
// its folder takes no new file or replaces no name (append-only), and when
// it refuses to be replaced by a rename (a file mounted over its name). Then
// a copy of the old bytes is kept until Close() (see InPlaceFile), and any
// failure puts them back. Only a kill while the file is overwritten can leave
// it part new, part old.
//
// A target that names a descriptor of this process (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) is written as a stream, at the descriptor's position: the
// file behind it is neither replaced nor cut, and what was written before a
// failure stays.
//
// A target that is a symbolic link is written through to the file it names.
// A target that is no regular file (a folder, a FIFO, a device, a socket),
// or that may not be written, is refused with "access denied" and left alone;
// with NamedStreams::kWritten, a FIFO or a device is written as a stream
// instead (the open waits for a FIFO's reader) and a folder is refused as
// one.
class OutputFile {
 public:
  // `length` gives the number of bytes Write() will be given in all; writing
  // in place reserves that much before anything else. It is called only
  // then, as summing up a large list costs time a replacing save need not
  // spend. Empty, the length is known only at the end (a list streamed as it
  // is read): a target to be written in place then gets the text in a new
  // unnamed file first, made as the old bytes' copy is (see PassingFile()),
  // and Close() copies it into the target in place, as it does where a
  // target refuses to be replaced.
  OutputFile(const std::string& name, const std::function<std::uint64_t()>& length,
             NamedStreams streams = NamedStreams::kRefused);
  OutputFile(const std::string& name, std::uint64_t length)
      : OutputFile(name, [length] { return length; }) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view text);
  // Room in the buffer for `size` bytes, which the caller writes there and
  // then passes on with Commit(size); null when `size` is more than the
  // buffer holds, for Write() to take instead. The room is valid until the
  // next call.
  char* Room(std::size_t size);
  void Commit(std::size_t size) { used_ += size; }
  // Sends what the buffer holds on to the target now: to a stream, whose
  // reader keeps what came before a failure.
  void Flush();
  void Close();

  // How the text is being written.
  Route WrittenBy() const { return route_; }
  // What the system says of the file a stream goes to, for a caller that
  // must not write the file it reads; none on the other routes.
  std::optional<os::FileFacts> StreamFacts() const;

  // Leaves off: the target as it was, nothing left behind. Called by the
  // destructor and by an exit handler while the file is open.
  void Abandon() noexcept;

 private:
  bool CreateReplacement(const os::FileFacts* existing);
  void OpenStream();
  void OpenInPlace(std::uint64_t length);
  void OpenPassingFile();
  void CommitReplacement();
  bool NameUnnamedReplacement();
  void CopyReplacementInPlace();
  void WriteOut(const char* bytes, std::size_t size);
  void CheckSignals() const;
  [[noreturn]] void Fail(const os::SystemError& error);

  SaveTarget target_;
  Route route_ = Route::kRefuse;
  os::Handle folder_;
  bool existed_ = false;
  bool folderAppendOnly_ = false;
  bool done_ = false;
  std::string temporary_;  // the replacement's name while it has one
  os::Handle file_;
  std::unique_ptr<InPlaceFile> inPlace_;
  std::uint64_t written_ = 0;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace listtrim
