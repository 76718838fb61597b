#include "core/list_steps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

#include "core/block_reader.h"
#include "core/line_block.h"
#include "core/ordered_pool.h"
#include "core/output_file.h"
#include "core/save_signals.h"

namespace listtrim {
namespace {

// Rows between two reports: often enough for a smooth bar, rare enough to
// cost nothing.
constexpr int kRowsPerReport = 4096;

constexpr const char* kTooManyRows = "Die Liste hat zu viele Zeilen";

bool DueForReport(int row) { return row % kRowsPerReport == 0; }

}  // namespace

void LoadList(CellGrid& liste, const std::string& fileName, StepProgress* progress) {
  InputFile file(fileName);
  LoadList(liste, file, progress);
}

void LoadList(CellGrid& liste, ByteSource& file, StepProgress* progress, int rowLimit) {
  // Only the columns a view shows or a save writes are stored; the other
  // fields of a line are never looked at, and their columns are emptied
  // as storing them would have replaced what they held.
  const std::size_t kept = static_cast<std::size_t>(
      std::clamp(std::max(liste.ColCount(), kShownColumns), 0, kListFields));
  // The file is read here in blocks of whole lines, which other threads
  // split; the rows are stored here, in order, and only here is progress
  // reported, so that a view may look at the grid while it is told.
  BlockReader reader(file);
  OrderedPool<LineBlock> splitter(
      SpareCoreThreads(), [kept](LineBlock& block) { SplitBlock(block, kListSeparator, kept); });
  int z = -1;
  // Makes row z + 1 the next one, as a line begins there.
  const auto nextRow = [&] {
    // Stopping here leaves the grid as a read failing at the next line would.
    if (progress && DueForReport(z + 1) && !progress->Report(reader.BytesRead(), file.Size())) {
      throw StepCancelled();
    }
    if (z + 1 >= rowLimit) throw Exception(kTooManyRows);
    ++z;
    // The row count grows before the line is stored: a failed read leaves
    // the new row showing what it held before.
    liste.SetRowCount(z + 1);
  };
  const auto store = [&](const LineBlock& block) {
    for (const std::size_t table : block.tables) {
      nextRow();
      liste.StoreRecord(z, RowRecord(block.records.data() + table), kListFields);
    }
  };

  while (!reader.Ended()) {
    if (!splitter.CanFill()) store(splitter.TakeNext());
    LineBlock& block = splitter.Fill();
    reader.Fill(block);
    if (block.size > 0) splitter.Submit();
  }
  while (splitter.HasNext()) store(splitter.TakeNext());
  if (reader.Failure()) {
    // The read failed within a line: its row is counted, as it was begun.
    if (reader.InLine()) nextRow();
    std::rethrow_exception(reader.Failure());
  }
  file.Close();
  if (progress) progress->Report(reader.BytesRead(), file.Size());
  liste.SetFixedRows(1);
  liste.SetColWidth(6, 50);
  liste.SetColWidth(kPathColumn, 400);
}

void CutPathColumn(CellGrid& liste, StepProgress* progress) {
  const int rows = liste.RowCount();
  for (int r = 1; r < rows; ++r) {
    if (progress && DueForReport(r)) progress->Report(r, rows);
    const std::string_view v = liste.Cell(kPathColumn, r);
    const std::size_t slash = v.rfind('/');
    liste.SetCell(kPathColumn, r,
                  slash == std::string_view::npos ? std::string_view() : v.substr(0, slash));
  }
  if (progress) progress->Report(rows, rows);
}

void SaveList(const CellGrid& liste, const std::string& fileName, StepProgress* progress) {
  const int rows = liste.RowCount();
  // Made first and so gone last: a signal ends the program only once the
  // file is cleaned up.
  const SaveSignalGuard signals;
  // Writing in place needs the whole length before the first byte: the cells
  // and seven semicolons, CR and LF on every line.
  OutputFile file(fileName, [&liste, rows] {
    std::uint64_t length = std::uint64_t{kShownColumns + 1} * static_cast<std::uint64_t>(rows);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < kShownColumns; ++c) length += liste.Cell(c, r).size();
    }
    return length;
  });
  for (int r = 0; r < rows; ++r) {
    // Stopping leaves the earlier file as it was: a new one is removed, one
    // written in place gets its old bytes back.
    if (progress && DueForReport(r) && !progress->Report(r, rows)) throw StepCancelled();
    // The whole line goes straight into the file's buffer; only a line
    // larger than the buffer is written cell by cell.
    const RowRecord record = liste.Record(r);
    const std::size_t bound = record.JoinedBound(kShownColumns) + 2;
    if (char* out = file.Room(bound)) {
      const std::size_t size = record.Join(kShownColumns, kListSeparator, out);
      out[size] = '\r';
      out[size + 1] = '\n';
      file.Commit(size + 2);
      continue;
    }
    for (int c = 0; c < kShownColumns; ++c) {
      file.Write(liste.Cell(c, r));
      file.Write(c == kShownColumns - 1 ? "\r\n" : ";");
    }
  }
  file.Close();
  if (progress) progress->Report(rows, rows);
}

}  // namespace listtrim
