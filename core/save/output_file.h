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

namespace listtrim {

class InPlaceFile;

// A text file written through one large buffer, replacing whatever the
// target name held. Whatever happens before Close() returns, a failure, a
// stop, a signal noted by a SaveSignalGuard or the program's exit, an
// existing file of that name is left byte for byte as it was.
//
// The text normally goes to a new file in the target's folder, which takes
// the target's place only once Close() has flushed it to the disk
// (SystemCalls::makeReplacement and replace: on Linux an unnamed file, so
// that a program killed before then leaves nothing behind, or a hidden named
// one where the file system has no unnamed files, which only a kill can
// leave behind; on Windows a hidden named one). The new file has the old
// one's owner and rights; a file of a new name has what the system gives
// new files.
//
// The target is written in place instead where replacing it would lose
// something or is not allowed: when it has other names (they would keep the
// old text), when no new file may take its place (its owner cannot be given
// to a new file, its folder takes no new file or replaces no name), and when
// it refuses to be replaced (a file mounted over its name, one that another
// program holds). Then a copy of the old bytes is kept until Close() (see
// InPlaceFile), and any failure puts them back. Only a kill while the file is
// overwritten can leave it part new, part old.
//
// A stream of the caller's, or a target that names a handle of this process
// (on Linux /dev/stdout, /dev/fd/N, /proc/self/fd/N), is written as a
// stream, where it stands: the file behind it is neither replaced nor cut,
// and what was written before a failure stays.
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
  // A stream of the caller's, which stays open.
  explicit OutputFile(os::Handle stream);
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
  OutputFile(os::Target target, const std::function<std::uint64_t()>& length, NamedStreams streams);
  bool CreateReplacement();
  void OpenStream();
  void OpenInPlace(std::uint64_t length);
  void OpenPassingFile();
  void CommitReplacement();
  void CopyReplacementInPlace(os::Handle text);
  void WriteOut(const char* bytes, std::size_t size);
  void CheckSignals() const;
  [[noreturn]] void Fail(const os::SystemError& error);

  os::Target target_;
  Route route_ = Route::kRefuse;
  bool existed_ = false;
  bool done_ = false;
  os::Replacement replacement_;  // the replace route's new file
  // What the text is written to: the replacement's file, the target's own,
  // the stream's, or a passing file for a target written in place.
  os::Handle file_;
  std::unique_ptr<InPlaceFile> inPlace_;
  std::uint64_t written_ = 0;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace listtrim
