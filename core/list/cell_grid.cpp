#include "core/list/cell_grid.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/list/arena.h"
#include "core/os/bytes.h"

namespace listtrim {
namespace {

constexpr const char* kIndexOutOfRange = "Gitterindex außerhalb des zulässigen Bereichs";
constexpr const char* kTooManyFixedRows =
    "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein";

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

RowRecord CellGrid::Record(int row) const {
  CheckIndex(0, row);
  return RecordAt(static_cast<std::size_t>(row));
}

std::string_view CellGrid::Cell(int col, int row) const {
  CheckIndex(col, row);
  const std::string_view text = Record(row).Text(static_cast<std::size_t>(col));
  if (col != kPathColumn) return text;
  return text.substr(0, ShownLength(text.size(), static_cast<std::size_t>(row)));
}

void CellGrid::SetCell(int col, int row, std::string_view text) {
  CheckIndex(col, row);
  const auto c = static_cast<std::size_t>(col);
  RowRecord record = Record(row);
  const std::size_t count = record.Count();
  if (c < count && text.size() <= record.Text(c).size()) {
    // Shrinking in place: the freed bytes at the record's end go back.
    const std::size_t gap = RowRecord::Shrink(record, c, text);
    if (col == kPathColumn) ShowAll(row);
    if (gap == 0) return;
    rows_[static_cast<std::size_t>(row)] = record.Table();
    arena_->Release(record.Start(), gap);
    return;
  }
  if (text.empty() && c >= count) return;

  std::vector<std::string_view> texts(std::max(c + 1, count));
  for (std::size_t i = 0; i < count; ++i) texts[i] = record.Text(i);
  texts[c] = text;
  PutRecord(row, texts);
  if (col == kPathColumn) ShowAll(row);
}

void CellGrid::SetRow(int row, std::span<const std::string_view> fields) {
  const RowRecord record = Record(row);
  if (record.Count() > fields.size()) {
    std::vector<std::string_view> merged(fields.begin(), fields.end());
    for (std::size_t i = fields.size(); i < record.Count(); ++i) merged.push_back(record.Text(i));
    PutRecord(row, merged);
  } else {
    PutRecord(row, fields);
  }
  if (fields.size() > static_cast<std::size_t>(kPathColumn)) ShowAll(row);
}

void CellGrid::StoreRecord(int row, RowRecord record, std::size_t clearUpTo) {
  StoreRecordAsIs(row, record, clearUpTo);
  if (std::max(record.Count(), clearUpTo) > static_cast<std::size_t>(kPathColumn)) ShowAll(row);
}

void CellGrid::StoreRecordAsIs(int row, RowRecord record, std::size_t clearUpTo) {
  const RowRecord old = Record(row);
  if (old.Count() > clearUpTo) {
    // Texts stored beyond the cleared columns stay: the rare slow way.
    std::vector<std::string_view> texts(old.Count());
    for (std::size_t i = 0; i < record.Count(); ++i) texts[i] = record.Text(i);
    for (std::size_t i = clearUpTo; i < old.Count(); ++i) texts[i] = old.Text(i);
    PutRecord(row, texts);
    return;
  }
  if (record.Empty()) {
    Place(row, nullptr);
    return;
  }
  const std::size_t size = record.Size();
  std::uint8_t* copy = arena_->Allocate(size);
  os::MemCopy(copy, record.Start(), size);
  Place(row, copy + record.Total());
}

void CellGrid::TakeRows(CellGrid& loaded, int rows, std::size_t clearUpTo) {
  if (&loaded == this || rows <= 0) return;
  const auto taken = static_cast<std::size_t>(rows);
  if (rows_.size() <= taken && loaded.rows_.size() <= taken &&
      std::none_of(rows_.begin(), rows_.end(),
                   [clearUpTo](RowIndex::Entry e) { return RowRecord(e).Count() > clearUpTo; })) {
    // Every row this grid stores is replaced whole, and the loaded grid has
    // no others: its storage becomes this grid's as it is, and this grid's
    // goes in one piece instead of row by row.
    auto emptied = std::make_unique<Arena>();
    rows_.Swap(loaded.rows_);
    std::swap(arena_, loaded.arena_);
    hidden_ = LengthTable();
    RowIndex().Swap(loaded.rows_);
    loaded.arena_ = std::move(emptied);
    loaded.hidden_ = LengthTable();
    return;
  }
  arena_->Absorb(*loaded.arena_);
  const std::size_t stored = std::min(taken, loaded.rows_.size());
  for (std::size_t r = 0; r < taken; ++r) {
    const auto row = static_cast<int>(r);
    const RowIndex::Entry entry = r < stored ? loaded.rows_[r] : nullptr;
    if (Record(row).Count() > clearUpTo) {
      // The rare slow way, with its copy; the loaded record is released with
      // the rest of the loaded grid's below.
      StoreRecord(row, RowRecord(entry), clearUpTo);
      continue;
    }
    // Compacting waits for the end: it would move records the loaded grid
    // still points at.
    Place(row, entry, false);
    if (r < stored) loaded.rows_[r] = nullptr;
  }
  if (clearUpTo > static_cast<std::size_t>(kPathColumn)) hidden_.ZeroBelow(rows);
  // What the loaded grid still holds (rows past `rows`, and the records of
  // the slow way) now lives in this grid's arena.
  for (auto& entry : loaded.rows_) {
    if (!entry) continue;
    const RowRecord left(entry);
    arena_->Release(left.Start(), left.Size());
    entry = nullptr;
  }
  Compact();
}

LengthTable::Chunk CellGrid::CutPathChunk(std::size_t chunk, int first, int end,
                                          std::span<std::size_t> hidden,
                                          std::span<std::size_t> changes) const {
  constexpr std::size_t kRows = LengthTable::kChunkRows;
  const std::size_t base = chunk * kRows;
  ChunkAt(chunk).Unpack(hidden);
  std::fill(changes.begin(), changes.end(), 0);
  const std::size_t from = std::max(base, static_cast<std::size_t>(std::max(first, 0)));
  const std::size_t to =
      std::min({base + kRows, static_cast<std::size_t>(std::max(end, 0)), rows_.size()});
  for (std::size_t r = from; r < to; ++r) {
    const RowRecord record(rows_[r]);
    const std::string_view text = record.Text(kPathColumn);
    std::size_t& hides = hidden[r - base];
    const std::size_t shown = text.size() - std::min(text.size(), hides);
    const std::size_t kept = CutLength(text.substr(0, shown));
    changes[r - base] = shown - kept;
    hides = text.size() - kept;
  }
  return LengthTable::Chunk::Pack(hidden);
}

LengthTable::Chunk CellGrid::ChangedPathChunk(std::size_t chunk, const LengthTable::Chunk& change,
                                              bool hide, std::span<std::size_t> hidden,
                                              std::span<std::size_t> changes) const {
  ChunkAt(chunk).Unpack(hidden);
  change.Unpack(changes);
  for (std::size_t i = 0; i < LengthTable::kChunkRows; ++i) {
    hidden[i] = hide ? hidden[i] + changes[i] : hidden[i] - std::min(hidden[i], changes[i]);
  }
  return LengthTable::Chunk::Pack(hidden);
}

const LengthTable::Chunk& CellGrid::ChunkAt(std::size_t chunk) const {
  static const LengthTable::Chunk kNone;
  return chunk < hidden_.Chunks() ? hidden_.ChunkAt(chunk) : kNone;
}

void CellGrid::ShowAll(int row) { hidden_.Set(static_cast<std::size_t>(row), 0); }

void CellGrid::PutRecord(int row, std::span<const std::string_view> texts) {
  std::size_t count = texts.size();
  while (count > 0 && texts[count - 1].empty()) --count;
  if (count == 0) {
    Place(row, nullptr);
    return;
  }
  // The texts may view this row's old record, which goes only once copied.
  const auto kept = texts.first(count);
  Place(row, RowRecord::Write(arena_->Allocate(RowRecord::SizeOf(kept)), kept).Table());
}

// Makes `record` the row's own, giving back the one it replaces.
void CellGrid::Place(int row, const std::uint8_t* record, bool compact) {
  const auto r = static_cast<std::size_t>(row);
  Abandon(row);
  if (r >= rows_.size()) {
    if (!record) return;
    rows_.Grow(r + 1);
  }
  rows_[r] = record;
  if (record && compact) Compact();
}

void CellGrid::Abandon(int row) {
  const RowRecord old = Record(row);
  if (!old.Empty()) arena_->Release(old.Start(), old.Size());
}

void CellGrid::Compact() {
  // Blocks are given back once empty; this is for the rarer case of released
  // bytes scattered over many blocks. Moving every record costs one pass, so
  // it waits until the released bytes outweigh the live ones.
  constexpr std::size_t kThreshold = std::size_t{32} << 20;
  const std::size_t released = arena_->Used() - arena_->Live();
  if (released < kThreshold || released < arena_->Live()) return;
  arena_->StartNewBlock();
  for (auto& entry : rows_) {
    if (!entry) continue;
    const RowRecord old(entry);
    const std::size_t size = old.Size();
    const std::size_t total = old.Total();
    std::uint8_t* copy = arena_->Allocate(size);
    os::MemCopy(copy, old.Start(), size);
    // The old record's block may be gone after this.
    arena_->Release(old.Start(), size);
    entry = copy + total;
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

std::size_t CellGrid::StorageBytes() const { return arena_->Used() + hidden_.Bytes(); }

}  // namespace listtrim
