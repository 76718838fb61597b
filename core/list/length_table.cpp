#include "core/list/length_table.h"

#include <algorithm>
#include <utility>

#include "core/list/number_width.h"

namespace listtrim {
namespace {

// No bytes at all for a chunk of zeros.
unsigned ChunkWidthFor(std::size_t largest) { return largest == 0 ? 0 : WidthFor(largest); }

template <typename T>
void StoreAll(std::uint8_t* to, std::span<const std::size_t> values) {
  for (std::size_t i = 0; i < values.size(); ++i) StoreAs<T>(to + sizeof(T) * i, values[i]);
}

}  // namespace

LengthTable::Chunk LengthTable::Chunk::Pack(std::span<const std::size_t> values) {
  Chunk chunk;
  chunk.width_ = ChunkWidthFor(*std::max_element(values.begin(), values.end()));
  if (chunk.width_ == 0) return chunk;
  chunk.bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(chunk.Bytes());
  std::uint8_t* to = chunk.bytes_.get();
  switch (chunk.width_) {
    case 1:
      std::copy(values.begin(), values.end(), to);
      break;
    case 2:
      StoreAll<std::uint16_t>(to, values);
      break;
    case 4:
      StoreAll<std::uint32_t>(to, values);
      break;
    default:
      StoreAll<std::uint64_t>(to, values);
  }
  return chunk;
}

void LengthTable::Chunk::Unpack(std::span<std::size_t> values) const {
  switch (width_) {
    case 0:
      std::fill(values.begin(), values.end(), 0);
      break;
    case 1:
      std::copy(bytes_.get(), bytes_.get() + kChunkRows, values.begin());
      break;
    default:
      for (std::size_t i = 0; i < kChunkRows; ++i) values[i] = Get(i);
  }
}

bool LengthTable::Chunk::SetInPlace(std::size_t i, std::size_t value) {
  if (width_ == 0 || ChunkWidthFor(value) > width_) return false;
  Store(bytes_.get() + width_ * i, width_, value);
  return true;
}

void LengthTable::Set(std::size_t i, std::size_t value) {
  const std::size_t chunk = i / kChunkRows;
  if (chunk >= chunks_.size()) {
    if (value == 0) return;
    Grow(chunk + 1);
  }
  Chunk& into = chunks_[chunk];
  if (into.Get(i % kChunkRows) == value || into.SetInPlace(i % kChunkRows, value)) return;
  std::vector<std::size_t> values(kChunkRows);
  into.Unpack(values);
  values[i % kChunkRows] = value;
  into = Chunk::Pack(values);
}

void LengthTable::ZeroBelow(std::size_t rows) {
  const std::size_t whole = std::min(rows / kChunkRows, chunks_.size());
  for (std::size_t chunk = 0; chunk < whole; ++chunk) chunks_[chunk] = Chunk();
  if (whole == chunks_.size()) return;
  // A zero fits every width: nothing is made anew.
  for (std::size_t i = 0; i < rows % kChunkRows; ++i) chunks_[whole].SetInPlace(i, 0);
}

void LengthTable::Grow(std::size_t chunks) {
  if (chunks > chunks_.size()) chunks_.resize(chunks);
}

std::size_t LengthTable::Bytes() const {
  std::size_t bytes = chunks_.capacity() * sizeof(Chunk);
  for (const Chunk& chunk : chunks_) bytes += chunk.Bytes();
  return bytes;
}

}  // namespace listtrim
