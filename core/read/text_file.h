#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
};

// A regular file opened for reading. Anything else, such as a folder, a FIFO
// or a device, is refused with "access denied" before a byte is read, so a
// load never blocks on it. The destructor closes a file still open.
class InputFile final : public ByteSource {
 public:
  explicit InputFile(const std::string& name);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close() override;
  std::uint64_t Size() const override { return size_; }

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

// An open descriptor read from where it stands, whatever it is: a pipe, a
// terminal, a file. For a standard input given as "-". Close() leaves the
// descriptor itself open, as it belongs to the caller.
class DescriptorSource final : public ByteSource {
 public:
  // Throws EInOutError when `fd` is not open for reading.
  explicit DescriptorSource(int fd);
  ~DescriptorSource() override;
  DescriptorSource(const DescriptorSource&) = delete;
  DescriptorSource& operator=(const DescriptorSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close() override;
  // What is left of a file from its position on; 0 for a pipe.
  std::uint64_t Size() const override { return size_; }

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

// Where a line would begin, this byte (Ctrl-Z) ends the input.
inline constexpr char kEndOfInput = 26;

// The text of a line from the bytes between two line feeds: a carriage
// return right before the line feed belongs to the line end, any other one
// is dropped. Views `piece` where nothing had to be dropped from its
// middle, else `scratch`, which then holds the text.
std::string_view LineText(std::string_view piece, std::string& scratch);

// The file layer's I/O code for an `errno` value. `fallback` stands for what
// the table does not name: the read or the write fault code.
int IoCodeFromErrno(int error, int fallback);

// The folder a file name is in: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& name);

}  // namespace listtrim
