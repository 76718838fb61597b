#include "core/list_steps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <string_view>
#include <vector>

#include "core/block_splitter.h"
#include "core/output_file.h"
#include "core/save_signals.h"

namespace listtrim {
namespace {

constexpr int kPathColumn = 7;
constexpr int kSavedColumns = 8;
// Rows between two reports: often enough for a smooth bar, rare enough to
// cost nothing.
constexpr int kRowsPerReport = 4096;

// A load reads this much at a time, and hands lines to be split in blocks
// of at least this size.
constexpr std::size_t kReadSize = std::size_t{256} << 10;
constexpr std::size_t kBlockSize = std::size_t{256} << 10;

constexpr const char* kTooManyRows = "Die Liste hat zu viele Zeilen";

bool DueForReport(int row) { return row % kRowsPerReport == 0; }

// Reads the next block of whole lines into `block`: `carry`, the start of a
// line the last block ended with, then at least kBlockSize bytes read, or
// fewer where the input ends, and at least one line end unless it does. The
// bytes after the block's last line end become the new carry. Returns true
// when the input has ended: at its end, at a 26 where a line begins (nothing
// after it is read), or at a failed read, whose exception goes to `failure`.
bool FillBlock(ByteSource& file, LineBlock& block, std::vector<char>& carry,
               std::uint64_t& bytesRead, std::exception_ptr& failure) {
  std::size_t size = carry.size();
  if (block.input.size() < size + kReadSize) block.input.resize(size + kReadSize);
  std::copy(carry.begin(), carry.end(), block.input.begin());
  std::size_t lineEnd = 0;  // just after the block's last LF
  bool ended = false;
  for (;;) {
    if (block.input.size() < size + kReadSize) block.input.resize(2 * (size + kReadSize));
    std::size_t n = 0;
    try {
      n = file.Read(block.input.data() + size, kReadSize);
    } catch (...) {
      failure = std::current_exception();
      ended = true;
      break;
    }
    if (n == 0) {
      ended = true;
      lineEnd = size;  // the last line needs no LF
      break;
    }
    bytesRead += n;
    const char* data = block.input.data();
    const char* stop = nullptr;
    for (std::size_t from = size;;) {
      const void* found = std::memchr(data + from, kEndOfInput, size + n - from);
      if (!found) break;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
      if (at == 0 || data[at - 1] == '\n') {
        stop = data + at;
        break;
      }
      from = at + 1;
    }
    if (stop) {
      ended = true;
      size = lineEnd = static_cast<std::size_t>(stop - data);
      break;
    }
    if (const void* feed = ::memrchr(data + size, '\n', n)) {
      lineEnd = static_cast<std::size_t>(static_cast<const char*>(feed) - data) + 1;
    }
    size += n;
    if (lineEnd > 0 && size >= kBlockSize) break;
  }
  carry.assign(block.input.begin() + static_cast<std::ptrdiff_t>(lineEnd),
               block.input.begin() + static_cast<std::ptrdiff_t>(size));
  block.size = lineEnd;
  return ended;
}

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
      std::clamp(std::max(liste.ColCount(), kSavedColumns), 0, kListFields));
  // The file is read here in blocks of whole lines, which other threads
  // split; the rows are stored here, in order, and only here is progress
  // reported, so that a view may look at the grid while it is told.
  BlockSplitter splitter(kListSeparator, kept);
  std::uint64_t bytesRead = 0;
  int z = -1;
  // Makes row z + 1 the next one, as a line begins there.
  const auto nextRow = [&] {
    // Stopping here leaves the grid as a read failing at the next line would.
    if (progress && DueForReport(z + 1) && !progress->Report(bytesRead, file.Size())) {
      throw StepCancelled();
    }
    if (z + 1 >= rowLimit) throw Exception(kTooManyRows);
    ++z;
    // The row count grows before the line is stored: a failed read leaves
    // the new row showing what it held before.
    liste.SetRowCount(z + 1);
  };
  const auto store = [&](const LineBlock& block) {
    const char* bytes = block.bytes.data();
    const std::size_t* ends = block.ends.data();
    for (std::size_t k = 0; k < block.lines; ++k, ends += kept) {
      nextRow();
      const std::size_t size = ends[kept - 1];
      std::memcpy(liste.BeginRow(size, kept), bytes, size);
      liste.EndRow(z, std::span<const std::size_t>(ends, kept), kListFields);
      bytes += size;
    }
  };

  std::vector<char> carry;  // the start of a line the next block begins with
  bool ended = false;
  std::exception_ptr failure;
  while (!ended) {
    if (splitter.Full()) store(splitter.Oldest());
    LineBlock& block = splitter.Free();
    ended = FillBlock(file, block, carry, bytesRead, failure);
    if (block.size > 0) splitter.Submit();
  }
  while (!splitter.Empty()) store(splitter.Oldest());
  if (failure) {
    // The read failed within a line: its row is counted, as it was begun.
    if (!carry.empty()) nextRow();
    std::rethrow_exception(failure);
  }
  file.Close();
  if (progress) progress->Report(bytesRead, file.Size());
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
    std::uint64_t length = std::uint64_t{kSavedColumns + 1} * static_cast<std::uint64_t>(rows);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < kSavedColumns; ++c) length += liste.Cell(c, r).size();
    }
    return length;
  });
  for (int r = 0; r < rows; ++r) {
    // Stopping leaves the earlier file as it was: a new one is removed, one
    // written in place gets its old bytes back.
    if (progress && DueForReport(r) && !progress->Report(r, rows)) throw StepCancelled();
    // The whole line goes straight into the file's buffer; only a line
    // larger than the buffer is written cell by cell.
    const std::size_t bound = liste.JoinedBound(r, kSavedColumns) + 2;
    if (char* out = file.Room(bound)) {
      const std::size_t size = liste.JoinCells(r, kSavedColumns, kListSeparator, out);
      out[size] = '\r';
      out[size + 1] = '\n';
      file.Commit(size + 2);
      continue;
    }
    for (int c = 0; c < kSavedColumns; ++c) {
      file.Write(liste.Cell(c, r));
      file.Write(c == kSavedColumns - 1 ? "\r\n" : ";");
    }
  }
  file.Close();
  if (progress) progress->Report(rows, rows);
}

}  // namespace listtrim
