#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace listtrim {

// A number for each row of a long list, most of them small or zero: the rows
// go in chunks of kChunkRows, each chunk's numbers in the narrowest width (1,
// 2, 4 or 8 bytes) that holds the largest of them, and a chunk of zeros takes
// no memory at all. For the lengths a cut hides and takes: on a list of
// paths they fit one byte each.
//
// Whole chunks are made apart from the table (Chunk::Pack) and put in with
// Put(), which cannot fail: a step that changes many chunks can make all of
// them first, on several threads, and change the table only once every one
// is made.
class LengthTable {
 public:
  static constexpr std::size_t kChunkRows = 4096;

  class Chunk {
   public:
    Chunk() = default;
    // The chunk of `values`, kChunkRows of them.
    static Chunk Pack(std::span<const std::size_t> values);

    bool Zero() const { return width_ == 0; }
    std::size_t Get(std::size_t i) const {
      switch (width_) {
        case 0:
          return 0;
        case 1:
          return bytes_[i];
        case 2:
          return Load<std::uint16_t>(i);
        case 4:
          return Load<std::uint32_t>(i);
        default:
          return Load<std::uint64_t>(i);
      }
    }
    // All kChunkRows numbers into `values`.
    void Unpack(std::span<std::size_t> values) const;
    std::size_t Bytes() const { return width_ * kChunkRows; }
    // Sets number i where it fits the chunk's width; false where it does not.
    bool SetInPlace(std::size_t i, std::size_t value);

   private:
    template <typename T>
    std::size_t Load(std::size_t i) const {
      T value;
      std::memcpy(&value, bytes_.get() + sizeof(T) * i, sizeof value);
      return static_cast<std::size_t>(value);
    }

    std::unique_ptr<std::uint8_t[]> bytes_;
    unsigned width_ = 0;  // 0: every number is zero, and there are no bytes
  };

  LengthTable() = default;
  explicit LengthTable(std::vector<Chunk> chunks) : chunks_(std::move(chunks)) {}

  // Row i's number; 0 for a row no chunk holds.
  std::size_t Get(std::size_t i) const {
    const std::size_t chunk = i / kChunkRows;
    return chunk < chunks_.size() ? chunks_[chunk].Get(i % kChunkRows) : 0;
  }
  // Sets row i's number; the one write of a single row, for rows written by
  // other means than a step over all of them.
  void Set(std::size_t i, std::size_t value);
  // Sets rows 0 to rows - 1 to zero.
  void ZeroBelow(std::size_t rows);

  // The chunks there are: those of every row up to Chunks() * kChunkRows.
  std::size_t Chunks() const { return chunks_.size(); }
  const Chunk& ChunkAt(std::size_t chunk) const { return chunks_[chunk]; }
  // Makes room for `chunks` chunks, the new ones zero.
  void Grow(std::size_t chunks);
  // Puts `chunk` in the place of chunk `at` (< Chunks()).
  void Put(std::size_t at, Chunk chunk) noexcept { chunks_[at] = std::move(chunk); }

  // Bytes held, for benchmarks.
  std::size_t Bytes() const;

 private:
  std::vector<Chunk> chunks_;
};

}  // namespace listtrim
