#include "core/list/cut_record.h"

#include <algorithm>
#include <cstring>

namespace listtrim {
namespace {

constexpr int kRowsPerReport = 4096;
constexpr std::uint8_t kMore = 0x80;
// The size of a piece of taken bytes: large enough for the arena to back it
// with huge pages, whose untouched part costs nothing.
constexpr std::size_t kPieceSize = std::size_t{16} << 20;

}  // namespace

void CutRecord::Add(std::string_view taken) {
  std::size_t length = taken.size();
  while (length >= kMore) {
    lengths_.push_back(static_cast<std::uint8_t>((length & 0x7F) | kMore));
    length >>= 7;
  }
  lengths_.push_back(static_cast<std::uint8_t>(length));
  ++rows_;
  if (taken.empty()) return;
  if (pieces_.empty() || pieces_.back().size - pieces_.back().used < taken.size()) {
    const std::size_t size = std::max(kPieceSize, taken.size());
    pieces_.push_back({taken_->Allocate(size), size, 0});
  }
  Piece& piece = pieces_.back();
  std::memcpy(piece.start + piece.used, taken.data(), taken.size());
  piece.used += taken.size();
}

std::size_t CutRecord::Bytes() const {
  std::size_t bytes = lengths_.capacity() + pieces_.capacity() * sizeof(Piece);
  for (const Piece& piece : pieces_) bytes += piece.used;
  return bytes;
}

void CutRecord::PutBack(CellGrid& liste, int col, StepProgress* progress) const {
  std::size_t at = 0;
  std::size_t piece = 0;
  std::size_t from = 0;
  const int last = rows_;
  for (int r = 1; r <= last; ++r) {
    if (progress && r % kRowsPerReport == 0) {
      progress->Rows(static_cast<std::uint64_t>(r), static_cast<std::uint64_t>(last) + 1);
      progress->Report(static_cast<std::uint64_t>(r), static_cast<std::uint64_t>(last) + 1);
    }
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
      const std::uint8_t group = lengths_[at++];
      length |= std::size_t{group & 0x7Fu} << shift;
      if (!(group & kMore)) break;
    }
    if (length == 0) continue;
    // Added in the same order, a row's bytes went to the next piece where
    // they did not fit.
    if (pieces_[piece].used - from < length) {
      ++piece;
      from = 0;
    }
    const auto* start = reinterpret_cast<const char*>(pieces_[piece].start);
    liste.AppendToCell(col, r, std::string_view(start + from, length));
    from += length;
  }
  if (progress) {
    progress->Rows(static_cast<std::uint64_t>(last) + 1, static_cast<std::uint64_t>(last) + 1);
    progress->Report(static_cast<std::uint64_t>(last) + 1, static_cast<std::uint64_t>(last) + 1);
  }
}

}  // namespace listtrim
