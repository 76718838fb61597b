#include "core/read/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/os/system_calls.h"

namespace listtrim {
namespace {

// The pieces of both sides: as large as the block reader's reads.
constexpr std::size_t kPieceSize = std::size_t{256} << 10;

// Ends the reader's thread where the caller is gone.
struct Stopped {};

}  // namespace

// The source as the reader sees it: the bytes the caller read for it.
class ReadAhead::Input final : public ByteSource {
 public:
  explicit Input(ReadAhead& ahead) : ahead_(ahead) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    return ahead_.TakeInput(buffer, size);
  }
  void Close() override {}

 private:
  ReadAhead& ahead_;
};

ReadAhead::ReadAhead(ByteSource& source, const Reader& reader) : source_(source) {
  // One piece being read besides those waiting; one being made.
  spareInputs_.reserve(kInputsAhead + 1);
  spareTexts_.reserve(kTextsAhead + 1);
  // Made here, on the caller's thread, so that a failure to make it is the
  // caller's; the worker only reads through it.
  input_ = std::make_unique<Input>(*this);
  reader_ = reader(*input_);
  worker_ = os::Calls().startThread([this] { Work(); });
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

std::vector<char> ReadAhead::Spare(std::vector<std::vector<char>>& spares) {
  // Pieces are used again, so that no fresh memory is touched after the
  // first few.
  if (spares.empty()) return std::vector<char>(kPieceSize);
  std::vector<char> bytes = std::move(spares.back());
  spares.pop_back();
  return bytes;
}

void ReadAhead::Work() {
  for (;;) {
    Text text;
    try {
      {
        const std::lock_guard lock(mutex_);
        text.piece.bytes = Spare(spareTexts_);
      }
      text.piece.to = reader_->Read(text.piece.bytes.data(), text.piece.bytes.size());
    } catch (const Stopped&) {
      return;
    } catch (...) {
      text.failure = std::current_exception();
    }
    text.done = reader_->SizeDone(0);
    const bool last = text.failure || text.piece.to == 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || texts_.size() < kTextsAhead; });
      if (stop_) return;
      texts_.push_back(std::move(text));
    }
    changed_.notify_all();
    // After its end or a failure the reader is not read again: the caller
    // gets that end or failure at every Read().
    if (last) return;
  }
}

std::size_t ReadAhead::TakeInput(char* buffer, std::size_t size) {
  std::unique_lock lock(mutex_);
  if (inputs_.empty() && !inputEnded_ && !inputFailure_) {
    wantsInput_ = true;
    lock.unlock();
    changed_.notify_all();
    lock.lock();
    changed_.wait(lock, [&] { return stop_ || !inputs_.empty() || inputEnded_ || inputFailure_; });
    wantsInput_ = false;
  }
  if (stop_) throw Stopped{};
  if (!inputs_.empty()) {
    Piece& piece = inputs_.front();
    const std::size_t n = std::min(size, piece.to - piece.from);
    std::memcpy(buffer, piece.bytes.data() + piece.from, n);
    piece.from += n;
    if (piece.from == piece.to) {
      spareInputs_.push_back(std::move(piece.bytes));
      inputs_.pop_front();
    }
    return n;
  }
  // Again at every read after it, as a failing file does.
  if (inputFailure_) std::rethrow_exception(inputFailure_);
  return 0;
}

void ReadAhead::ReadSource() {
  Piece piece;
  {
    const std::lock_guard lock(mutex_);
    if (sourceDone_ || inputs_.size() >= kInputsAhead) return;
    piece.bytes = Spare(spareInputs_);
  }
  // The piece whole, unless the source ends or fails first: a source that
  // gives a few bytes a read is handed on in pieces no smaller than a file's.
  std::exception_ptr failure;
  bool ended = false;
  try {
    while (!ended && piece.to < piece.bytes.size()) {
      const std::size_t n =
          source_.Read(piece.bytes.data() + piece.to, piece.bytes.size() - piece.to);
      piece.to += n;
      ended = n == 0;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    if (piece.to > 0) inputs_.push_back(std::move(piece));
    // After the bytes before them.
    inputFailure_ = failure;
    inputEnded_ = ended;
    sourceDone_ = failure || ended;
  }
  changed_.notify_all();
}

std::size_t ReadAhead::Read(char* buffer, std::size_t size) {
  // One piece ahead at each read, so that the reader has input while the
  // caller is away.
  ReadSource();
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(
        lock, [&] { return !texts_.empty() || (wantsInput_ && inputs_.empty() && !sourceDone_); });
    if (texts_.empty()) {
      // The reader waits for bytes of the source, which only this thread reads.
      lock.unlock();
      ReadSource();
      continue;
    }
    Text& text = texts_.front();
    if (text.failure) std::rethrow_exception(text.failure);
    done_ = text.done;
    const std::size_t n = std::min(size, text.piece.to - text.piece.from);
    if (n == 0) return 0;  // the end, at every read after it too
    std::memcpy(buffer, text.piece.bytes.data() + text.piece.from, n);
    text.piece.from += n;
    if (text.piece.from == text.piece.to) {
      spareTexts_.push_back(std::move(text.piece.bytes));
      texts_.pop_front();
      lock.unlock();
      changed_.notify_all();
    }
    return n;
  }
}

std::uint64_t ReadAhead::SizeDone(std::uint64_t /*given*/) const {
  const std::lock_guard lock(mutex_);
  return done_;
}

}  // namespace listtrim
