#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/os/lock.h"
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
// the bytes read before it. Once both threads run, handing pieces on takes
// no memory: where memory runs out, it is in a piece's first use, and the
// caller gets that std::bad_alloc as the reader's failure or as its own.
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
  // At most N items in their order, in place: no memory taken as they come
  // and go.
  template <typename Item, std::size_t N>
  class Queue {
   public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    Item& front() { return items_[first_]; }
    void push_back(Item&& item) { items_[(first_ + count_++) % N] = std::move(item); }
    void pop_front() {
      items_[first_] = Item();
      first_ = (first_ + 1) % N;
      --count_;
    }

   private:
    std::array<Item, N> items_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
  };
  // How many pieces of the source wait for the reader at most, and how many
  // of its text wait for the caller.
  static constexpr std::size_t kInputsAhead = 2;
  static constexpr std::size_t kTextsAhead = 3;

  void Work();
  // The caller's: reads the next piece of the source for the reader, where
  // it has fewer than two waiting and the source has not ended or failed.
  void ReadSource();
  // The reader's: the next bytes of the source, waiting for them.
  std::size_t TakeInput(char* buffer, std::size_t size);
  std::vector<char> Spare(std::vector<std::vector<char>>& spares);

  ByteSource& source_;
  bool sourceDone_ = false;  // the caller's: the source ended or failed

  mutable os::Mutex mutex_;
  os::ConditionVariable changed_;
  Queue<Piece, kInputsAhead> inputs_;  // read from the source, not yet taken by the reader
  bool inputEnded_ = false;            // the source's Read() gave 0
  std::exception_ptr inputFailure_;    // or failed
  bool wantsInput_ = false;            // the reader waits for input
  Queue<Text, kTextsAhead> texts_;     // made by the reader, not yet handed out
  bool stop_ = false;                  // the caller is gone: the reader stops
  std::uint64_t done_ = 0;             // SizeDone() of the text handed out last
  // Pieces no longer in use, for the next: as many places as there can be
  // pieces, kept from the start.
  std::vector<std::vector<char>> spareInputs_;
  std::vector<std::vector<char>> spareTexts_;

  std::unique_ptr<Input> input_;
  std::unique_ptr<ByteSource> reader_;  // reads input_, on worker_ alone
  std::thread worker_;
};

}  // namespace listtrim
