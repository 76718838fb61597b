#include "core/cell_grid.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/arena.h"
#include "core/errors.h"

namespace listtrim {
namespace {

constexpr const char* kIndexOutOfRange = "Gitterindex außerhalb des zulässigen Bereichs";
constexpr const char* kTooManyFixedRows =
    "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein";

// A row record: one byte giving the width w (1, 2, 4 or 8) of the numbers
// that follow, the field count n in w bytes, n field lengths in w bytes each,
// then the fields' bytes one after the other. All numbers little endian.
unsigned WidthFor(std::uint64_t largest) {
  if (largest <= 0xFF) return 1;
  if (largest <= 0xFFFF) return 2;
  if (largest <= 0xFFFFFFFF) return 4;
  return 8;
}

std::uint64_t Load(const std::uint8_t* p, unsigned width) {
  std::uint64_t value = 0;
  for (unsigned i = 0; i < width; ++i) value |= std::uint64_t{p[i]} << (8 * i);
  return value;
}

void Store(std::uint8_t* p, unsigned width, std::uint64_t value) {
  for (unsigned i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Read access to a record; `Field` is O(i), which is fine for the few cells a
// view draws and for the first eight columns a save writes.
struct Record {
  explicit Record(const std::uint8_t* p)
      : width(p[0]),
        count(static_cast<std::size_t>(Load(p + 1, width))),
        lengths(p + 1 + width),
        bytes(reinterpret_cast<const char*>(lengths + width * count)) {}

  std::size_t Length(std::size_t i) const {
    return static_cast<std::size_t>(Load(lengths + width * i, width));
  }
  std::size_t Offset(std::size_t i) const {
    std::size_t offset = 0;
    for (std::size_t k = 0; k < i; ++k) offset += Length(k);
    return offset;
  }
  std::string_view Field(std::size_t i) const {
    return i < count ? std::string_view(bytes + Offset(i), Length(i)) : std::string_view();
  }
  std::size_t Size() const {
    return static_cast<std::size_t>(bytes - reinterpret_cast<const char*>(lengths)) + 1 + width +
           Offset(count);
  }

  unsigned width;
  std::size_t count;
  const std::uint8_t* lengths;
  const char* bytes;
};

void CheckIndex(int col, int row) {
  if (col < 0 || row < 0) throw EInvalidGridOperation(kIndexOutOfRange);
}

}  // namespace

CellGrid::CellGrid(int colCount, int defaultColWidth, int defaultRowHeight)
    : colCount_(colCount),
      defaultRowHeight_(defaultRowHeight),
      colWidths_(static_cast<std::size_t>(colCount), defaultColWidth),
      arena_(std::make_unique<Arena>()) {}

CellGrid::~CellGrid() = default;

const std::uint8_t* CellGrid::RowRecord(int row) const {
  return static_cast<std::size_t>(row) < rows_.size() ? rows_[static_cast<std::size_t>(row)]
                                                      : nullptr;
}

std::string_view CellGrid::Cell(int col, int row) const {
  CheckIndex(col, row);
  const std::uint8_t* record = RowRecord(row);
  return record ? Record(record).Field(static_cast<std::size_t>(col)) : std::string_view();
}

void CellGrid::SetCell(int col, int row, std::string_view text) {
  CheckIndex(col, row);
  const std::size_t c = static_cast<std::size_t>(col);
  const std::uint8_t* record = RowRecord(row);
  const std::optional<Record> old = record ? std::optional<Record>(record) : std::nullopt;
  const std::size_t count = old ? old->count : 0;
  if (c < count && text.size() <= old->Length(c)) {
    // Shrinking in place: the text goes where the old one was, the later
    // fields close the gap, and the record keeps a little slack at its end.
    auto* writable = const_cast<std::uint8_t*>(record);
    char* start = const_cast<char*>(old->bytes) + old->Offset(c);
    const std::size_t oldLength = old->Length(c);
    const std::size_t tail = old->Offset(count) - old->Offset(c + 1);
    if (!text.empty()) std::memmove(start, text.data(), text.size());
    std::memmove(start + text.size(), start + oldLength, tail);
    Store(writable + 1 + old->width * (1 + c), old->width, text.size());
    arena_->Release(record, oldLength - text.size());
    return;
  }
  if (text.empty() && c >= count) return;

  std::vector<std::string_view> fields(std::max(c + 1, count));
  for (std::size_t i = 0; i < count; ++i) fields[i] = old->Field(i);
  fields[c] = text;
  PutRecord(row, fields);
}

void CellGrid::SetRow(int row, std::span<const std::string_view> fields) {
  CheckIndex(0, row);
  const std::uint8_t* record = RowRecord(row);
  if (record && Record(record).count > fields.size()) {
    const Record old(record);
    std::vector<std::string_view> merged(fields.begin(), fields.end());
    for (std::size_t i = fields.size(); i < old.count; ++i) merged.push_back(old.Field(i));
    PutRecord(row, merged);
  } else {
    PutRecord(row, fields);
  }
}

void CellGrid::PutRecord(int row, std::span<const std::string_view> fields) {
  std::size_t count = fields.size();
  while (count > 0 && fields[count - 1].empty()) --count;

  std::size_t total = 0;
  std::size_t longest = count;
  for (std::size_t i = 0; i < count; ++i) {
    total += fields[i].size();
    longest = std::max(longest, fields[i].size());
  }
  const std::size_t r = static_cast<std::size_t>(row);
  if (count == 0) {
    Abandon(row);
    if (r < rows_.size()) rows_[r] = nullptr;
    return;
  }

  const unsigned width = WidthFor(longest);
  std::uint8_t* p = arena_->Allocate(1 + width * (count + 1) + total);
  p[0] = static_cast<std::uint8_t>(width);
  Store(p + 1, width, count);
  char* bytes = reinterpret_cast<char*>(p + 1 + width * (count + 1));
  for (std::size_t i = 0; i < count; ++i) {
    Store(p + 1 + width * (1 + i), width, fields[i].size());
    if (!fields[i].empty()) std::memcpy(bytes, fields[i].data(), fields[i].size());
    bytes += fields[i].size();
  }

  Abandon(row);
  if (r >= rows_.size()) rows_.resize(r + 1, nullptr);
  rows_[r] = p;
  Compact();
}

void CellGrid::Abandon(int row) {
  if (const std::uint8_t* record = RowRecord(row)) arena_->Release(record, Record(record).Size());
}

void CellGrid::Compact() {
  // Blocks are given back once empty; this is for the rarer case of released
  // bytes scattered over many blocks. Moving every record costs one pass, so
  // it waits until the released bytes outweigh the live ones.
  constexpr std::size_t kThreshold = std::size_t{32} << 20;
  const std::size_t released = arena_->Used() - arena_->Live();
  if (released < kThreshold || released < arena_->Live()) return;
  arena_->StartNewBlock();
  for (auto& record : rows_) {
    if (!record) continue;
    const std::size_t size = Record(record).Size();
    std::uint8_t* copy = arena_->Allocate(size);
    std::memcpy(copy, record, size);
    arena_->Release(record, size);
    record = copy;
  }
}

void CellGrid::SetRowCount(int value) {
  if (value == rowCount_) return;
  if (value <= 0) value = 1;
  if (fixedRows_ >= value) fixedRows_ = value - 1;
  rowCount_ = value;
}

void CellGrid::SetFixedRows(int value) {
  if (value == fixedRows_) return;
  if (value < 0) throw EInvalidGridOperation(kIndexOutOfRange);
  if (value >= rowCount_) throw EInvalidGridOperation(kTooManyFixedRows);
  fixedRows_ = value;
}

int CellGrid::ColWidth(int col) const {
  if (col < 0 || col >= colCount_) throw EInvalidGridOperation(kIndexOutOfRange);
  return colWidths_[static_cast<std::size_t>(col)];
}

void CellGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= colCount_) throw EInvalidGridOperation(kIndexOutOfRange);
  colWidths_[static_cast<std::size_t>(col)] = width;
}

std::size_t CellGrid::StorageBytes() const { return arena_->Used(); }

}  // namespace listtrim
