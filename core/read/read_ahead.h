#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/read/text_file.h"

namespace listtrim {

// The text that a reader makes of a source (an inflate: GzipSource's), made
// on a thread of its own a few pieces ahead of the caller, so that the two
// work at once. Only the caller's thread reads the source, in Read(): a piece
// of 256 KiB at a time, read whole unless the source ends or fails first, at
// most two pieces ahead of the reader, so that a read that waits on a pipe
// still ends on a signal as the caller's own read does. The reader reads
// those pieces through the source it is made over, on its thread; what it
// gives goes to the caller in pieces of at most 256 KiB, at most three
// ahead. The caller gets exactly the bytes and failures the reader gives, in
// their order: a failure after the text before it, and again at every Read()
// after it; the source's own failure reaches the reader as its read's, after
// the bytes read before it.
class ReadAhead final : public ByteSource {
 public:
  using Reader = std::function<std::unique_ptr<ByteSource>(ByteSource& input)>;

  // Throws std::system_error where no thread is to be had (os::SystemCalls's
  // startThread).
  ReadAhead(ByteSource& source, const Reader& reader);
  ~ReadAhead() override;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close() override { source_.Close(); }
  std::uint64_t Size() const override { return source_.Size(); }
  // The reader's own, as of the text handed out so far.
  std::uint64_t SizeDone(std::uint64_t given) const override;

 private:
  class Input;
  struct Piece {
    std::vector<char> bytes;
    std::size_t from = 0;  // where the bytes not yet handed on begin
    std::size_t to = 0;    // and end
  };
  struct Text {
    Piece piece;
    std::exception_ptr failure;  // the reader's, after the text before it
    std::uint64_t done = 0;      // the reader's SizeDone() once it gave this
  };

  void Work();
  // The caller's: reads the next piece of the source for the reader, where
  // it has fewer than two waiting and the source has not ended or failed.
  void ReadSource();
  // The reader's: the next bytes of the source, waiting for them.
  std::size_t TakeInput(char* buffer, std::size_t size);
  std::vector<char> Spare(std::vector<std::vector<char>>& spares);

  ByteSource& source_;
  bool sourceDone_ = false;  // the caller's: the source ended or failed

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> inputs_;         // read from the source, not yet taken by the reader
  bool inputEnded_ = false;          // the source's Read() gave 0
  std::exception_ptr inputFailure_;  // or failed
  bool wantsInput_ = false;          // the reader waits for input
  std::deque<Text> texts_;           // made by the reader, not yet handed out
  bool stop_ = false;                // the caller is gone: the reader stops
  std::uint64_t done_ = 0;           // SizeDone() of the text handed out last
  std::vector<std::vector<char>> spareInputs_;
  std::vector<std::vector<char>> spareTexts_;

  std::unique_ptr<Input> input_;
  std::unique_ptr<ByteSource> reader_;  // reads input_, on worker_ alone
  std::thread worker_;
};

}  // namespace listtrim
