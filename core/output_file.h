#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace listtrim {

// A text file written through one large buffer, replacing whatever the
// target name held.
//
// The text normally goes to a new file beside the target, which takes the
// target's place only once Close() has flushed it to the disk; until then,
// and after any failure, an existing file of that name stays as it was and
// the new one is removed. The new file gets the old one's owner, group and
// permission bits; a file of a new name gets what the umask and the folder's
// default ACL give.
//
// The target is written in place instead where replacing it would lose
// something or is not allowed: when it has other hard links (they would keep
// the old text), when its owner or group cannot be given to a new file, and
// when its folder takes no new file. Room for all the bytes is made before
// the first old byte is overwritten, so a full disk is found while the file
// is still as it was; then the text is written from the start and the file
// is cut to its new length. Failing or destroyed before the first old byte is
// overwritten, it leaves the file as it was, its length included.
//
// A target that is a symbolic link is written through to the file it names.
// A target that is no regular file (a folder, a FIFO, a device, a socket),
// or that may not be written, is refused with "access denied" and left alone.
class OutputFile {
 public:
  // `length` gives the number of bytes Write() will be given in all; writing
  // in place reserves that much before anything else. It is called only
  // then, as summing up a large list costs time a replacing save need not
  // spend.
  OutputFile(const std::string& name, const std::function<std::uint64_t()>& length);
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
  void Close();

  // True once bytes of the target itself have been overwritten. From then on
  // leaving off would leave it half new and half old, so a writer that may be
  // stopped finishes instead.
  bool Overwriting() const { return overwriting_; }

 private:
  bool CreateTemporary(const struct stat* existing);
  void DropTemporary();
  void OpenInPlace(std::uint64_t length);
  void Reserve(std::uint64_t length);
  void Flush();
  void WriteOut(const char* bytes, std::size_t size);

  std::string target_;
  std::string temporary_;  // empty when writing the target in place
  int fd_ = -1;
  bool inPlace_ = false;
  bool overwriting_ = false;
  std::uint64_t oldLength_ = 0;  // the target's length, when writing in place
  std::uint64_t written_ = 0;
  std::uint64_t writebackStarted_ = 0;  // bytes sent on to the disk before Close()
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// For tests: puts `readLink` in the place of ::readlink, with which the
// output file reads the text of a symbolic link, so that a test can make a
// link misreport its size. Returns the function used until then.
using ReadLinkFunction = ssize_t (*)(const char* path, char* buffer, std::size_t size);
ReadLinkFunction SetReadLinkForTesting(ReadLinkFunction readLink);

}  // namespace listtrim
