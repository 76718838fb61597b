#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace listtrim {

// Memory for the grid's row records: large blocks that never move, taken
// from the system untouched (no zeroing) and given back as soon as nothing
// in them is in use. A list loaded over an older one thus frees the old
// rows' blocks while it goes, instead of holding both.
class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  std::uint8_t* Allocate(std::size_t size);
  // Marks `size` bytes of the allocation at or around `p` as no longer used.
  void Release(const std::uint8_t* p, std::size_t size);

  // Sends later allocations to a new block.
  void StartNewBlock();

  // Takes over every block of `other`, with what is in use in them, so that
  // records made there live on here without a copy; `other` is left empty.
  void Absorb(Arena& other);

  // Bytes handed out from blocks still held, released ones included.
  std::size_t Used() const { return used_; }
  // Bytes handed out and not released.
  std::size_t Live() const { return live_; }
  // Bytes of the blocks taken from the system and not given back.
  std::size_t Mapped() const { return mapped_; }

 private:
  struct Block {
    std::size_t capacity;
    std::size_t used;
    std::size_t live;
  };
  using Blocks = std::map<std::uintptr_t, Block>;

  // Room for `size` bytes at the start of the next allocation, and the
  // allocation of `size` bytes there.
  std::uint8_t* Reserve(std::size_t size);
  void Commit(std::size_t size);
  void Free(Blocks::iterator block);

  Blocks blocks_;  // by start address
  Blocks::iterator current_ = blocks_.end();
  Blocks::iterator lastReleased_ = blocks_.end();
  std::size_t nextCapacity_ = std::size_t{32} << 10;
  std::size_t used_ = 0;
  std::size_t live_ = 0;
  std::size_t mapped_ = 0;
};

}  // namespace listtrim
