#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/os/system_calls.h"

namespace listtrim {

// Where a load gets its bytes: an open file, or a stand-in in tests.
// Every failure is raised as EInOutError.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills `buffer` with up to `size` bytes; returns 0 only at the end.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  virtual void Close() = 0;
  // The number of bytes expected, for showing progress; 0 when unknown.
  virtual std::uint64_t Size() const { return 0; }
  // How many of those are done once Read() gave `given` bytes: as many, but
  // for a source that hands out other bytes than it takes in.
  virtual std::uint64_t SizeDone(std::uint64_t given) const { return given; }
  // Whether the bytes come from the file `facts` describe (the same device
  // and inode); false for a source that reads no file of the system's.
  virtual bool ReadsFrom(const os::FileFacts& /*facts*/) const { return false; }
  // Whether a reader whose text ends early (at a byte 26) must still read
  // the rest to its end, dropping it: true for a source that checks what it
  // holds only there, as a gzip file does with its check sums and sizes.
  virtual bool ReadToItsEnd() const { return false; }
};

// A file or stream of the system's read through its handle.
class HandleSource : public ByteSource {
 public:
  ~HandleSource() override;
  HandleSource(const HandleSource&) = delete;
  HandleSource& operator=(const HandleSource&) = delete;

  // A read that waits on a pipe or a terminal while a save's signal guard
  // lives (the batch mode reads as it writes) ends with StepCancelled when a
  // signal is noted, instead of waiting for input that may never come.
  std::size_t Read(char* buffer, std::size_t size) override;
  std::uint64_t Size() const override { return size_; }
  bool ReadsFrom(const os::FileFacts& facts) const override;

 protected:
  HandleSource() = default;

  os::Handle handle_;
  std::uint64_t size_ = 0;
};

// What an input file may be besides a regular file.
enum class Streams : std::uint8_t {
  // Anything else, such as a folder, a FIFO or a device, is refused with
  // "access denied" before a byte is read, so a load never blocks on it:
  // the window's way.
  kRefused,
  // A FIFO, a pipe named by /dev/stdin or /dev/fd/N, a device is read as it
  // comes, as a shell's filters read; the open waits for a FIFO's writer. A
  // folder is refused as one.
  kRead,
};

// A file opened for reading by name. The destructor closes a file still open.
class InputFile final : public HandleSource {
 public:
  explicit InputFile(const std::string& name, Streams streams = Streams::kRefused);
  void Close() override;
};

// An open handle read from where it stands, whatever it is: a pipe, a
// terminal, a file. For a standard input given as "-". Close() leaves the
// handle itself open, as it belongs to the caller. Size() is what is left of
// a file from its position on; 0 for a pipe.
class DescriptorSource final : public HandleSource {
 public:
  // Throws EInOutError when `handle` is not open for reading.
  explicit DescriptorSource(os::Handle handle);
  void Close() override;
};

}  // namespace listtrim
