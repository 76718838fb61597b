#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace listtrim {

// How the grid keeps a row: one record of its texts. The texts' bytes come
// one after another, then the end table: one byte giving the width w (1, 2,
// 4 or 8) of the numbers that follow, the number of texts n in w bytes, and
// for each text where its bytes end, counted from the first byte, in w
// bytes. A record is addressed by its end table, so that a writer can put
// down the bytes first and the table once it knows their total. Numbers are
// in the machine's byte order: records never leave the process. A record
// is written without the empty texts at its end (only shrinking a text may
// leave one there); a row without texts has no record.
//
// RowRecord views a record; it owns nothing.
class RowRecord {
 public:
  // The empty record, of a row without texts.
  RowRecord() = default;
  // The record whose end table is at `table`; null views the empty one.
  explicit RowRecord(const std::uint8_t* table) : table_(table ? table : kEmpty) {}

  // The most bytes a record of texts of `bytes` bytes in all, `count` of
  // them, takes.
  static std::size_t MaxSize(std::size_t bytes, std::size_t count) {
    return bytes + TableSize(8, count);
  }
  // Makes a record of the texts at `bytes`, text i ending at ends[i], by
  // writing its end table right after them, at bytes + ends.back(); empty
  // texts at the end are left out. Needs MaxSize(ends.back(), ends.size())
  // bytes of room at `bytes`.
  static RowRecord Finish(std::uint8_t* bytes, std::span<const std::size_t> ends);
  // The size of a record of `texts`, and the writing of one at `to`.
  static std::size_t SizeOf(std::span<const std::string_view> texts);
  static RowRecord Write(std::uint8_t* to, std::span<const std::string_view> texts);
  // Puts `text` in the place of text i, which is at least as long, in the
  // record itself: the later bytes and the end table move down by the
  // difference, which is returned. The record then starts where it did.
  static std::size_t Shrink(RowRecord& record, std::size_t i, std::string_view text);

  const std::uint8_t* Table() const { return table_; }
  bool Empty() const { return table_ == kEmpty || Count() == 0; }
  std::size_t Count() const {
    return WithNumbers([](auto at) { return at(0); });
  }
  // The bytes of all its texts.
  std::size_t Total() const {
    return WithNumbers([](auto at) { return at(at(0)); });
  }
  // Where the record's memory begins, and how much of it there is.
  const std::uint8_t* Start() const { return table_ - Total(); }
  std::size_t Size() const { return Total() + TableSize(table_[0], Count()); }

  // Text i; empty from Count() on.
  std::string_view Text(std::size_t i) const {
    return WithNumbers([this, i](auto at) -> std::string_view {
      const std::size_t count = at(0);
      if (i >= count) return {};
      const std::size_t begin = i == 0 ? 0 : at(i);
      return {reinterpret_cast<const char*>(table_) - at(count) + begin, at(i + 1) - begin};
    });
  }

  // Where the texts' bytes begin, one text after another.
  const char* Bytes() const { return reinterpret_cast<const char*>(Start()); }
  // For a reader of many texts at once: puts where texts 0 to n - 1 end,
  // counted from Bytes(), in ends[0] to ends[n - 1], n being `most` or
  // Count(), whichever is less, and returns n.
  std::size_t Ends(std::size_t most, std::size_t* ends) const {
    return WithNumbers([most, ends](auto at) {
      const std::size_t n = std::min(at(0), most);
      for (std::size_t i = 0; i < n; ++i) ends[i] = at(i + 1);
      return n;
    });
  }

 private:
  static std::size_t TableSize(std::size_t width, std::size_t count) {
    return 1 + width * (count + 1);
  }

  // Calls f with the record's numbers as a function of their index (0: the
  // count, i + 1: the end of text i), its width known at compile time.
  template <typename T>
  struct Numbers {
    std::size_t operator()(std::size_t k) const {
      T value;
      std::memcpy(&value, first + sizeof(T) * k, sizeof value);
      return static_cast<std::size_t>(value);
    }
    const std::uint8_t* first;
  };
  template <typename F>
  auto WithNumbers(F f) const -> decltype(f(Numbers<std::uint8_t>{nullptr})) {
    switch (table_[0]) {
      case 1:
        return f(Numbers<std::uint8_t>{table_ + 1});
      case 2:
        return f(Numbers<std::uint16_t>{table_ + 1});
      case 4:
        return f(Numbers<std::uint32_t>{table_ + 1});
      default:
        return f(Numbers<std::uint64_t>{table_ + 1});
    }
  }

  // The end table of a record without texts: width 1, count 0.
  static constexpr std::uint8_t kEmpty[] = {1, 0};

  const std::uint8_t* table_ = kEmpty;
};

}  // namespace listtrim
