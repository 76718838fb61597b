#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "core/read/text_file.h"

namespace listtrim {

// Whether `head`, a source's first bytes, begins as a gzip file does: the
// two bytes of its magic and the one method it has (deflate). A text list
// hardly begins with the control byte 0x1F followed by these; one that did
// would be taken for gzip.
bool LooksGzipped(std::string_view head);
// How many first bytes LooksGzipped needs to decide.
inline constexpr std::size_t kGzipMagicBytes = 3;

// The text a source holds: the bytes of a gzip file inflated, those of any
// other as they are. Which of the two is told by its first bytes, whatever
// the file's name. A gzip file may hold several members one after another,
// whose texts follow each other as gzip has it.
//
// A gzip file that is damaged (a member that does not inflate, a check sum
// that does not match, bytes after a member that begin none, as zeros or a
// member of another method do) fails as a read fails part-way: "E/A-Fehler
// 30", after the text that came before (where a byte of the data was
// changed, what it inflated to: only the member's check sum may tell). One
// cut short (it ends inside a member, or within the first bytes of one)
// fails with "Versuch hinter dem Dateiende zu lesen", also after the text
// that came before: never a part of a list without a failure. Every member
// is checked so, to the file's end, also where a reader takes only the
// start of the text (ReadToItsEnd()).
//
// Size() is the source's own, and SizeDone() counts the source's bytes, so
// that a load shows its progress by the bytes of the file. The first read
// of the source takes 256 KiB, as the block reader's do; after those bytes
// a plain source is read in the pieces the reader asks for. A gzip file is
// inflated on a thread of its own a few pieces ahead (ReadAhead), while only
// the calling thread reads the source; where no thread is to be had, on the
// calling thread, with the same text and failures.
class GzipSource final : public ByteSource {
 public:
  explicit GzipSource(ByteSource& source);
  ~GzipSource() override;
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close() override { source_.Close(); }
  std::uint64_t Size() const override { return source_.Size(); }
  std::uint64_t SizeDone(std::uint64_t given) const override;
  bool ReadsFrom(const os::FileFacts& facts) const override { return source_.ReadsFrom(facts); }
  // A gzip file is checked to its end, whatever its text holds.
  bool ReadToItsEnd() const override { return mode_ == Mode::kGzip; }

  // Known after the first Read().
  bool Gzipped() const { return mode_ == Mode::kGzip; }

 private:
  enum class Mode { kUndecided, kPlain, kGzip };

  void Decide();
  std::size_t ReadPlain(char* buffer, std::size_t size);

  ByteSource& source_;
  Mode mode_ = Mode::kUndecided;
  std::vector<char> head_;      // the source's first bytes, as far as not yet handed out
  std::size_t from_ = 0;        // where those begin
  std::size_t to_ = 0;          // and end
  std::uint64_t read_ = 0;      // bytes read from the source
  bool sourceEnded_ = false;    // its Read() gave 0
  std::exception_ptr failure_;  // a failed read of the source, for after the bytes before it
  std::unique_ptr<ByteSource> inflated_;  // a gzip file's text
};

}  // namespace listtrim
