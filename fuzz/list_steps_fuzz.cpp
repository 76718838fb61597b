// The whole of a load, two cuts and a save before and after them, on
// arbitrary bytes, against the reference rules: the grid's shown cells and
// the saved file's bytes must be the reference's. Columns 8 to 41 are neither
// shown nor saved, so they are not compared. Then the batch mode's streamed
// pass against the same steps through a grid, with a cut count, read sizes
// and a failing read taken from the bytes: the same error, the same file.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/read/gzip_source.h"
#include "core/steps/list_steps.h"
#include "core/steps/list_stream.h"
#include "fuzz/check.h"
#include "tests/support/fake_source.h"
#include "tests/support/reference.h"
#include "tests/support/through_grid.h"

namespace {

constexpr int kShown = 8;
constexpr int kPathColumn = 7;

using Row = std::array<std::string, kShown>;

std::string& OutputName() {
  static std::string name;
  return name;
}

void RemoveOutput() {
  (void)std::remove(OutputName().c_str());
  (void)::rmdir(OutputName().substr(0, OutputName().rfind('/')).c_str());
}

std::string Saved(const std::vector<Row>& rows) {
  std::string text;
  for (const Row& row : rows) text += listtrim::reference::SavedLine(row);
  return text;
}

std::string ReadFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void CheckGrid(const listtrim::CellGrid& grid, const std::vector<Row>& rows) {
  FUZZ_CHECK(grid.RowCount() == static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < kShown; ++c) FUZZ_CHECK(grid.Cell(c, static_cast<int>(r)) == rows[r][c]);
  }
}

void SaveAndCompare(const listtrim::CellGrid& grid, const std::vector<Row>& rows) {
  listtrim::SaveList(grid, OutputName());
  FUZZ_CHECK(ReadFile(OutputName()) == Saved(rows));
}

void CompareStreamed(std::string_view text) {
  const auto first = static_cast<unsigned char>(text.empty() ? 0 : text.front());
  const auto last = static_cast<unsigned char>(text.empty() ? 0 : text.back());
  const int cuts = first % 5 == 4 ? INT_MAX : first % 5;
  const std::vector<std::size_t> reads = {std::size_t{1} + last % 64, std::size_t{1} + first};
  const std::size_t failAt = (first & 0x80) != 0
                                 ? (std::size_t{last} * 31) % (text.size() + 1)
                                 : listtrim::testing_support::FakeSource::kNeverFails;
  const std::string streamed = OutputName() + ".streamed";
  const std::string oldText = "old text\n";
  for (const std::string& target : {OutputName(), streamed}) {
    std::ofstream(target, std::ios::binary | std::ios::trunc) << oldText;
  }
  listtrim::testing_support::FakeSource reference(text, reads, failAt);
  const std::string expected =
      listtrim::testing_support::ThroughGrid(reference, OutputName(), cuts);
  listtrim::testing_support::FakeSource source(text, reads, failAt);
  const std::string actual =
      listtrim::testing_support::ErrorText([&] { listtrim::StreamList(source, streamed, cuts); });
  FUZZ_CHECK(actual == expected);
  FUZZ_CHECK(ReadFile(streamed) == ReadFile(OutputName()));
  FUZZ_CHECK(source.Closed() == reference.Closed());
  (void)std::remove(streamed.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // Saves go to memory where there is a tmpfs for it; a save syncs the disk.
  std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  folder += "/listtrim-fuzz-XXXXXX";
  FUZZ_CHECK(::mkdtemp(folder.data()) != nullptr);
  OutputName() = folder + "/list.csv";
  FUZZ_CHECK(std::atexit(RemoveOutput) == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Bytes that begin as a gzip file are read as one, which gzip_source_fuzz
  // checks; the reference here reads plain lists.
  if (listtrim::LooksGzipped(text)) return 0;

  // The reference: a fresh grid shows five empty rows with the top one fixed;
  // a load of N lines makes it N rows of their fields, and fixing the header
  // fails on a grid of one row.
  std::vector<Row> rows(5);
  const std::vector<std::string> lines = listtrim::reference::Lines(text);
  if (!lines.empty()) rows.assign(lines.size(), Row{});
  for (std::size_t r = 0; r < lines.size(); ++r) {
    std::vector<std::string> fields = listtrim::reference::Fields(lines[r], kShown);
    std::move(fields.begin(), fields.end(), rows[r].begin());
  }
  const bool headerFails = lines.size() == 1;

  listtrim::CellGrid grid = listtrim::reference::WindowGrid();
  listtrim::testing_support::FakeSource source(text);
  try {
    listtrim::LoadList(grid, source);
    FUZZ_CHECK(!headerFails);
    FUZZ_CHECK(grid.FixedRows() == 1);
    FUZZ_CHECK(grid.ColWidth(6) == 50 && grid.ColWidth(kPathColumn) == 400);
  } catch (const listtrim::EInvalidGridOperation& error) {
    FUZZ_CHECK(headerFails);
    FUZZ_CHECK(std::string_view(error.what()) ==
               "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein");
    FUZZ_CHECK(grid.FixedRows() == 0);
  }
  FUZZ_CHECK(source.Closed());
  CheckGrid(grid, rows);
  SaveAndCompare(grid, rows);

  for (int cut = 0; cut < 2; ++cut) {
    listtrim::CutPathColumn(grid);
    for (std::size_t r = 1; r < rows.size(); ++r) {
      rows[r][kPathColumn] = listtrim::reference::Cut(rows[r][kPathColumn]);
    }
    CheckGrid(grid, rows);
  }
  SaveAndCompare(grid, rows);

  CompareStreamed(text);
  return 0;
}
