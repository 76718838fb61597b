#include "core/cell_grid.h"

#include <algorithm>
#include <cstring>

#include "core/arena.h"
#include "core/errors.h"

namespace listtrim {
namespace {

constexpr const char* kIndexOutOfRange = "Gitterindex außerhalb des zulässigen Bereichs";
constexpr const char* kTooManyFixedRows =
    "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein";

// A row record: the fields' bytes one after another, then its end table: one
// byte giving the width w (1, 2, 4 or 8) of the numbers that follow, the
// field count n in w bytes, and for each field where its bytes end, counted
// from the first, in w bytes. The grid points at the end table, so a load can
// write the bytes first and the table once it knows their total. Numbers are
// in the machine's byte order: records never leave the process.
unsigned WidthFor(std::uint64_t largest) {
  if (largest <= 0xFF) return 1;
  if (largest <= 0xFFFF) return 2;
  if (largest <= 0xFFFFFFFF) return 4;
  return 8;
}

template <typename T>
std::uint64_t LoadAs(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void StoreAs(std::uint8_t* p, std::uint64_t value) {
  const auto narrow = static_cast<T>(value);
  std::memcpy(p, &narrow, sizeof narrow);
}

std::uint64_t Load(const std::uint8_t* p, unsigned width) {
  switch (width) {
    case 1:
      return *p;
    case 2:
      return LoadAs<std::uint16_t>(p);
    case 4:
      return LoadAs<std::uint32_t>(p);
    default:
      return LoadAs<std::uint64_t>(p);
  }
}

void Store(std::uint8_t* p, unsigned width, std::uint64_t value) {
  switch (width) {
    case 1:
      *p = static_cast<std::uint8_t>(value);
      break;
    case 2:
      StoreAs<std::uint16_t>(p, value);
      break;
    case 4:
      StoreAs<std::uint32_t>(p, value);
      break;
    default:
      StoreAs<std::uint64_t>(p, value);
  }
}

std::size_t TableSize(unsigned width, std::size_t count) { return 1 + width * (count + 1); }

// Writes the end table of `count` fields at `table`; returns its size.
std::size_t WriteTable(std::uint8_t* table, std::span<const std::size_t> ends) {
  const std::size_t count = ends.size();
  const unsigned width = WidthFor(std::max<std::size_t>(ends.back(), count));
  table[0] = static_cast<std::uint8_t>(width);
  Store(table + 1, width, count);
  for (std::size_t i = 0; i < count; ++i) Store(table + 1 + width * (1 + i), width, ends[i]);
  return TableSize(width, count);
}

// Read access to a record through its end table.
struct Record {
  explicit Record(const std::uint8_t* endTable)
      : table(endTable),
        width(table[0]),
        count(static_cast<std::size_t>(Load(table + 1, width))),
        total(static_cast<std::size_t>(Load(table + 1 + width * count, width))) {}

  std::size_t End(std::size_t i) const {
    return static_cast<std::size_t>(Load(table + 1 + width * (1 + i), width));
  }
  std::size_t Begin(std::size_t i) const { return i == 0 ? 0 : End(i - 1); }
  const char* Bytes() const { return reinterpret_cast<const char*>(table) - total; }
  std::string_view Field(std::size_t i) const {
    if (i >= count) return {};
    const std::size_t begin = Begin(i);
    return {Bytes() + begin, End(i) - begin};
  }
  const std::uint8_t* Start() const { return table - total; }
  std::size_t Size() const { return total + TableSize(width, count); }

  const std::uint8_t* table;
  unsigned width;
  std::size_t count;
  std::size_t total;  // the end of the last field
};

template <typename T>
std::string_view FieldOf(const std::uint8_t* table, std::size_t i) {
  const std::uint8_t* numbers = table + 1;
  const auto at = [numbers](std::size_t k) {
    return static_cast<std::size_t>(LoadAs<T>(numbers + sizeof(T) * k));
  };
  const std::size_t count = at(0);
  if (i >= count) return {};
  const std::size_t begin = i == 0 ? 0 : at(i);
  return {reinterpret_cast<const char*>(table) - at(count) + begin, at(i + 1) - begin};
}

// memcpy for the short texts of a save: moves of fixed size, the last one
// overlapping, where the compiler's inline memcpy pays a string instruction's
// start-up for every cell.
void CopyText(char* to, const char* from, std::size_t size) {
  if (size >= 16) {
    if (size > 64) {
      std::memcpy(to, from, size);
      return;
    }
    for (std::size_t at = 0; at + 16 < size; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

template <typename T>
std::size_t JoinFields(const std::uint8_t* table, std::size_t columns, char separator, char* out) {
  const std::uint8_t* numbers = table + 1;
  const auto at = [numbers](std::size_t k) {
    return static_cast<std::size_t>(LoadAs<T>(numbers + sizeof(T) * k));
  };
  const std::size_t count = at(0);
  const char* bytes = reinterpret_cast<const char*>(table) - at(count);
  const std::size_t shown = std::min(count, columns);
  char* p = out;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    const std::size_t end = at(i + 1);
    CopyText(p, bytes + begin, end - begin);
    p += end - begin;
    *p++ = separator;
    begin = end;
  }
  for (std::size_t i = shown; i < columns; ++i) *p++ = separator;
  // The separator after the last column is not part of the text.
  return static_cast<std::size_t>(p - out) - 1;
}

// The end table of a row without fields: width 1, count 0.
constexpr std::uint8_t kNoFields[] = {1, 0};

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
  if (!record) return {};
  // Record::Field, with the number width known at compile time: this is
  // what a view's paint and a save call for every cell.
  const auto c = static_cast<std::size_t>(col);
  switch (record[0]) {
    case 1:
      return FieldOf<std::uint8_t>(record, c);
    case 2:
      return FieldOf<std::uint16_t>(record, c);
    case 4:
      return FieldOf<std::uint32_t>(record, c);
    default:
      return FieldOf<std::uint64_t>(record, c);
  }
}

std::size_t CellGrid::JoinedBound(int row, std::size_t columns) const {
  CheckIndex(0, row);
  const std::uint8_t* record = RowRecord(row);
  // All the row's bytes, and a separator after every column.
  return (record ? Record(record).total : 0) + columns;
}

std::size_t CellGrid::JoinCells(int row, std::size_t columns, char separator, char* out) const {
  CheckIndex(0, row);
  if (columns == 0) return 0;
  const std::uint8_t* record = RowRecord(row);
  switch (record ? record[0] : 1) {
    case 1:
      return JoinFields<std::uint8_t>(record ? record : kNoFields, columns, separator, out);
    case 2:
      return JoinFields<std::uint16_t>(record, columns, separator, out);
    case 4:
      return JoinFields<std::uint32_t>(record, columns, separator, out);
    default:
      return JoinFields<std::uint64_t>(record, columns, separator, out);
  }
}

void CellGrid::SetCell(int col, int row, std::string_view text) {
  CheckIndex(col, row);
  const std::size_t c = static_cast<std::size_t>(col);
  const std::uint8_t* record = RowRecord(row);
  const Record old(record ? record : kNoFields);
  const std::size_t count = old.count;
  if (c < count && text.size() <= old.End(c) - old.Begin(c)) {
    // Shrinking in place: the text goes where the old one was, the later
    // fields and the end table close the gap, and the freed bytes are
    // released. Cutting the last field moves only the table.
    char* bytes = const_cast<char*>(old.Bytes());
    char* start = bytes + old.Begin(c);
    const std::size_t gap = old.End(c) - old.Begin(c) - text.size();
    if (!text.empty()) std::memmove(start, text.data(), text.size());
    if (gap == 0) return;
    std::memmove(start + text.size(), bytes + old.End(c), old.total - old.End(c));
    auto* table = reinterpret_cast<std::uint8_t*>(bytes + old.total - gap);
    std::memmove(table, record, TableSize(old.width, count));
    for (std::size_t i = c; i < count; ++i) {
      std::uint8_t* end = table + 1 + old.width * (1 + i);
      Store(end, old.width, Load(end, old.width) - gap);
    }
    rows_[static_cast<std::size_t>(row)] = table;
    arena_->Release(reinterpret_cast<const std::uint8_t*>(bytes), gap);
    return;
  }
  if (text.empty() && c >= count) return;

  std::vector<std::string_view> fields(std::max(c + 1, count));
  for (std::size_t i = 0; i < count; ++i) fields[i] = old.Field(i);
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

char* CellGrid::BeginRow(std::size_t maxBytes, std::size_t columns) {
  room_ = arena_->Reserve(maxBytes + TableSize(8, columns));
  return reinterpret_cast<char*>(room_);
}

void CellGrid::EndRow(int row, std::span<const std::size_t> ends, std::size_t clearUpTo) {
  CheckIndex(0, row);
  std::size_t count = ends.size();
  while (count > 0 && ends[count - 1] == (count > 1 ? ends[count - 2] : 0)) --count;
  const std::uint8_t* record = RowRecord(row);
  if (record && Record(record).count > clearUpTo) {
    // Texts stored beyond the cleared columns stay: the rare slow way, on a
    // copy of the new bytes, as the room is not the grid's yet.
    const std::string written(reinterpret_cast<const char*>(room_), count ? ends[count - 1] : 0);
    const Record old(record);
    std::vector<std::string_view> fields(old.count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t begin = i == 0 ? 0 : ends[i - 1];
      fields[i] = std::string_view(written).substr(begin, ends[i] - begin);
    }
    for (std::size_t i = clearUpTo; i < old.count; ++i) fields[i] = old.Field(i);
    PutRecord(row, fields);
    return;
  }
  if (count == 0) {
    Place(row, nullptr);
    return;
  }
  std::uint8_t* table = room_ + ends[count - 1];
  const std::size_t size = ends[count - 1] + WriteTable(table, ends.first(count));
  arena_->Commit(size);
  Place(row, table);
}

void CellGrid::PutRecord(int row, std::span<const std::string_view> fields) {
  std::size_t count = fields.size();
  while (count > 0 && fields[count - 1].empty()) --count;
  if (count == 0) {
    Place(row, nullptr);
    return;
  }
  std::vector<std::size_t> ends(count);
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) ends[i] = total += fields[i].size();

  // The fields may view this row's old record, which goes only once copied.
  std::uint8_t* p = arena_->Allocate(total + TableSize(WidthFor(std::max(total, count)), count));
  char* bytes = reinterpret_cast<char*>(p);
  for (std::size_t i = 0; i < count; ++i) {
    if (!fields[i].empty()) std::memcpy(bytes, fields[i].data(), fields[i].size());
    bytes += fields[i].size();
  }
  WriteTable(p + total, ends);
  Place(row, p + total);
}

// Makes `record` the row's own, giving back the one it replaces.
void CellGrid::Place(int row, const std::uint8_t* record) {
  const std::size_t r = static_cast<std::size_t>(row);
  Abandon(row);
  if (r >= rows_.size()) {
    if (!record) return;
    rows_.Grow(r + 1);
  }
  rows_[r] = record;
  if (record) Compact();
}

void CellGrid::Abandon(int row) {
  if (const std::uint8_t* record = RowRecord(row)) {
    const Record old(record);
    arena_->Release(old.Start(), old.Size());
  }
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
    const Record old(record);
    const std::size_t size = old.Size();
    std::uint8_t* copy = arena_->Allocate(size);
    std::memcpy(copy, old.Start(), size);
    arena_->Release(old.Start(), size);
    record = copy + old.total;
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
