#include "core/steps/list_steps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "core/list/saved_line_writers.h"
#include "core/os/save_signals.h"
#include "core/read/block_reader.h"
#include "core/read/gzip_source.h"
#include "core/read/line_block.h"
#include "core/read/ordered_pool.h"
#include "core/save/output_file.h"
#include "core/steps/list_look.h"
#include "core/steps/row_chunks.h"

namespace listtrim {
namespace {

// Rows between two reports: often enough for a smooth bar, rare enough to
// cost nothing.
constexpr int kRowsPerReport = 4096;

bool DueForReport(int row) { return row % kRowsPerReport == 0; }

// For a step that counts rows, as the cut and the save do.
bool ReportRows(StepProgress& progress, int done, int total) {
  progress.Rows(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
  return progress.Report(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
}

// Passes the bytes of `source` on and keeps the first `keep` of them.
class HeadKeeper final : public ByteSource {
 public:
  HeadKeeper(ByteSource& source, std::string& head, std::size_t keep)
      : source_(source), head_(head), keep_(keep) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t read = source_.Read(buffer, size);
    if (head_.size() < keep_) head_.append(buffer, std::min(read, keep_ - head_.size()));
    return read;
  }
  void Close() override { source_.Close(); }
  std::uint64_t Size() const override { return source_.Size(); }
  std::uint64_t SizeDone(std::uint64_t given) const override { return source_.SizeDone(given); }
  bool ReadToItsEnd() const override { return source_.ReadToItsEnd(); }

 private:
  ByteSource& source_;
  std::string& head_;
  std::size_t keep_;
};

// The rows a load reads, into a grid of their own: how many columns it
// keeps and how many rows it may have, and how far it got, in rows whose
// line was begun and rows read whole.
struct LoadedRows {
  CellGrid grid;
  std::size_t kept;
  int limit;
  int begun = 0;
  int stored = 0;
};

// Reads the lines of `file` into rows of `loaded`, from row 0 on. The file
// is read here in blocks of whole lines, which other threads split; the
// rows are stored here, in order, and only here is progress reported.
void ReadRows(ByteSource& file, BlockReader& reader, StepProgress* progress, LoadedRows& rows) {
  const std::size_t kept = rows.kept;
  OrderedPool<LineBlock> splitter(
      SpareCoreThreads(), [kept](LineBlock& block) { SplitBlock(block, kListSeparator, kept); });
  const auto report = [&] {
    progress->Rows(static_cast<std::uint64_t>(rows.begun), 0);
    if (!progress->Report(file.SizeDone(reader.BytesRead()), file.Size())) throw StepCancelled();
  };
  // A line begins the next row.
  const auto nextRow = [&] {
    if (progress && DueForReport(rows.begun)) report();
    if (rows.begun >= rows.limit) throw Exception(kTooManyRows);
    ++rows.begun;
  };
  const auto store = [&](const LineBlock& block) {
    for (const std::size_t table : block.tables) {
      nextRow();
      rows.grid.StoreRecord(rows.stored, RowRecord(block.records.data() + table), kListFields);
      ++rows.stored;
    }
  };

  while (!reader.Ended()) {
    if (!splitter.CanFill()) store(splitter.TakeNext());
    LineBlock& block = splitter.Fill();
    reader.Fill(block);
    if (block.size > 0) {
      splitter.Submit();
    } else if (progress) {
      // A long line, or the rest of a gzip file after its text, read
      // without a row to count: progress and a stop go by the bytes.
      report();
    }
  }
  while (splitter.HasNext()) store(splitter.TakeNext());
  if (reader.Failure()) {
    // The read failed within a line: its row is counted, as it was begun.
    if (reader.InLine()) nextRow();
    std::rethrow_exception(reader.Failure());
  }
}

// LoadList on the text of a file: what a GzipSource gives.
void LoadText(CellGrid& liste, ByteSource& file, StepProgress* progress, int rowLimit) {
  // Only the columns a view shows or a save writes are stored; the other
  // fields of a line are never looked at, and their columns are emptied
  // as storing them would have replaced what they held.
  const std::size_t kept = static_cast<std::size_t>(
      std::clamp(std::max(liste.ColCount(), kShownColumns), 0, kListFields));
  // The rows go into a grid of their own, which `liste` takes over without
  // a copy at the end: until then `liste` is as it was, for a view to draw
  // and for a stop to leave behind.
  LoadedRows rows{CellGrid(liste.ColCount(), 0, liste.DefaultRowHeight()), kept, rowLimit};
  // What a read failing at this point leaves: the rows read so far, and a
  // row begun but not read showing what it held before.
  const auto takeOver = [&] {
    liste.TakeRows(rows.grid, rows.stored, kListFields);
    if (rows.begun == 0) return;
    liste.SetRowCount(1);
    liste.SetRowCount(rows.begun);
  };
  BlockReader reader(file);
  try {
    ReadRows(file, reader, progress, rows);
  } catch (const StepCancelled&) {
    // A stop takes the whole step back.
    throw;
  } catch (...) {
    takeOver();
    throw;
  }
  takeOver();
  file.Close();
  if (progress) {
    progress->Rows(static_cast<std::uint64_t>(rows.begun), static_cast<std::uint64_t>(rows.begun));
    progress->Report(file.SizeDone(reader.BytesRead()), file.Size());
  }
  liste.SetFixedRows(kHeaderRows);
  liste.SetColWidth(kNarrowColumn, kNarrowColumnWidth);
  liste.SetColWidth(kPathColumn, kPathColumnWidth);
}

}  // namespace

void LoadList(CellGrid& liste, const std::string& fileName, StepProgress* progress,
              std::string* head) {
  if (head != nullptr) head->clear();
  InputFile file(fileName);
  GzipSource text(file);
  if (head == nullptr) {
    LoadText(liste, text, progress, kMaxListRows);
    return;
  }
  // The head of the text, which is what a list's look is told by.
  HeadKeeper keeper(text, *head, kLookBytes);
  LoadText(liste, keeper, progress, kMaxListRows);
}

void LoadList(CellGrid& liste, ByteSource& file, StepProgress* progress, int rowLimit) {
  GzipSource text(file);
  LoadText(liste, text, progress, rowLimit);
}

void CutPathColumn(CellGrid& liste, StepProgress* progress, CutRecord* taken) {
  const int rows = liste.RowCount();
  constexpr std::size_t kRows = LengthTable::kChunkRows;
  const std::size_t chunks = (static_cast<std::size_t>(rows) + kRows - 1) / kRows;
  std::vector<LengthTable::Chunk> lost(taken ? chunks : 0);
  // The header is never cut.
  RemakeHidden(liste, chunks, static_cast<std::size_t>(rows), progress,
               [&](std::size_t chunk, const ChunkRoom& room) {
                 LengthTable::Chunk hidden =
                     liste.CutPathChunk(chunk, kHeaderRows, rows, room.first, room.second);
                 if (taken) lost[chunk] = LengthTable::Chunk::Pack(room.second);
                 return hidden;
               });
  if (taken) *taken = CutRecord(LengthTable(std::move(lost)), rows - kHeaderRows);
}

void SaveList(const CellGrid& liste, const std::string& fileName, StepProgress* progress) {
  const int rows = liste.RowCount();
  // Made first and so gone last: a signal ends the program only once the
  // file is cleaned up.
  const SaveSignalGuard signals;
  // Writing in place needs the whole length before the first byte.
  OutputFile file(fileName, [&liste, rows] {
    std::uint64_t length = 0;
    for (int r = 0; r < rows; ++r) {
      std::size_t fieldBytes = 0;
      for (int c = 0; c < kShownColumns; ++c) fieldBytes += liste.Cell(c, r).size();
      length += SavedLineLength(fieldBytes);
    }
    return length;
  });
  std::array<std::size_t, kShownColumns> ends{};
  for (int r = 0; r < rows; ++r) {
    // Stopping leaves the earlier file as it was: a new one is removed, one
    // written in place gets its old bytes back.
    if (progress && DueForReport(r) && !ReportRows(*progress, r, rows)) throw StepCancelled();
    const CellGrid::ShownRow shown = liste.Shown(r, ends.size(), ends.data());
    const std::span<const std::size_t> fields(ends.data(), shown.count);
    const std::size_t length = SavedLineLength(fields.empty() ? 0 : fields.back());
    // The whole line goes straight into the file's buffer; only a line
    // larger than the buffer is written piece by piece.
    if (char* out = file.Room(length)) {
      file.Commit(WriteSavedLine(shown.bytes, fields, out));
      continue;
    }
    struct IntoFile {
      void Field(const char* bytes, std::size_t size) { file.Write({bytes, size}); }
      void Byte(char c) { file.Write({&c, 1}); }
      OutputFile& file;
    } into{file};
    PutSavedLine(shown.bytes, fields, into);
  }
  file.Close();
  if (progress) ReportRows(*progress, rows, rows);
}

}  // namespace listtrim
