// The grid's storage and its row rules against a plain map of texts: a
// sequence of SetCell, SetRow, SetRowCount, SetFixedRows and Cell calls
// decoded from the input, with columns past the 42 a load fills, texts long
// enough for every width of a record's numbers, and texts that view the
// grid's own bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/os/errors.h"
#include "fuzz/check.h"

namespace {

using Key = std::pair<int, int>;  // row, column
using Model = std::map<Key, std::string>;

constexpr int kColumns = 8;
// Cells are written in rows 0 to 40 whatever the row count is, so many lie under the last row; the
// grid must keep those too.
constexpr int kMaxRow = 40;

// The starting values must be those a new CellGrid reports, since nothing sets them before the
// first check.
struct Rows {
  int count = 5;
  int fixed = 1;
};

// Each range gets an equal share of the picks. Drawn from 0 to 400 alone, the eight shown columns
// would come up only about once in fifty.
int PickColumn(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return input.ConsumeIntegralInRange(0, 7);  // shown
    case 1:
      return input.ConsumeIntegralInRange(8, 41);  // stored by a load, never shown
    case 2:
      return input.ConsumeIntegralInRange(42, 70);
    default:
      return input.ConsumeIntegralInRange(0, 400);
  }
}

int PickRow(FuzzedDataProvider& input) { return input.ConsumeIntegralInRange(0, kMaxRow); }

std::string PickText(FuzzedDataProvider& input) {
  if (input.ConsumeIntegralInRange(0, 7) == 0) {
    // Past 255 and 65535 bytes a record needs wider numbers.
    static constexpr std::size_t kLong[] = {255, 256, 65535, 65536, 70000};
    const std::size_t length = kLong[input.ConsumeIntegralInRange<std::size_t>(0, 4)];
    // One byte repeated, so a text of 70000 bytes uses up hardly any of the fuzzer's input.
    return std::string(length, static_cast<char>(input.ConsumeIntegral<std::uint8_t>()));
  }
  return input.ConsumeRandomLengthString(40);
}

// The model holds only texts that are not empty, so this finds lost or changed ones; a text where
// none belongs is left to CheckOneCell. Keys are row first, Cell takes the column first.
void CheckAll(const listtrim::CellGrid& grid, const Model& model, const Rows& rows) {
  FUZZ_CHECK(grid.RowCount() == rows.count);
  FUZZ_CHECK(grid.FixedRows() == rows.fixed);
  for (const auto& [key, text] : model) FUZZ_CHECK(grid.Cell(key.second, key.first) == text);
}

// An empty text and a cell never written read the same, so the model keeps neither.
void Store(Model& model, int col, int row, std::string text) {
  if (text.empty()) {
    model.erase({row, col});
  } else {
    model[{row, col}] = std::move(text);
  }
}

std::string Lookup(const Model& model, int col, int row) {
  const auto it = model.find({row, col});
  return it == model.end() ? std::string() : it->second;
}

// A part of a stored text put back into the grid through a view of the
// grid's own bytes, as a cut does with its path column.
void CopyWithinGrid(FuzzedDataProvider& input, listtrim::CellGrid& grid, Model& model) {
  const int fromCol = PickColumn(input);
  const int fromRow = PickRow(input);
  const std::string_view source = grid.Cell(fromCol, fromRow);
  const std::size_t begin = input.ConsumeIntegralInRange<std::size_t>(0, source.size());
  // The bounds keep the part inside the source. An empty source gives an empty part, which clears
  // the target cell.
  const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, source.size() - begin);
  const std::string_view view = source.substr(begin, length);
  const int col = PickColumn(input);
  const int row = PickRow(input);
  // Copied before SetCell, which may move or overwrite the bytes the view shows; the target may
  // even be the source cell.
  std::string expected(view);
  grid.SetCell(col, row, view);
  Store(model, col, row, std::move(expected));
}

void WriteRow(FuzzedDataProvider& input, listtrim::CellGrid& grid, Model& model) {
  const int row = PickRow(input);
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 50);
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) texts.push_back(PickText(input));
  // Taken once texts is complete, as the views point into its strings.
  const std::vector<std::string_view> fields(texts.begin(), texts.end());
  grid.SetRow(row, fields);
  // Only columns below count change: after a row of 3 fields, column 3 and those beyond must still
  // hold their old texts. An empty field clears its cell.
  for (std::size_t i = 0; i < count; ++i) Store(model, static_cast<int>(i), row, texts[i]);
}

void ChangeRowCount(FuzzedDataProvider& input, listtrim::CellGrid& grid, Rows& rows) {
  int value = input.ConsumeIntegralInRange(-3, kMaxRow + 3);
  grid.SetRowCount(value);
  // Counts below 1 become 1, and the fixed rows shrink to stay below the count: 5 rows with 3
  // fixed, set to 2, leave 1 fixed. The model's texts stay untouched, so the grid must keep the
  // cells of rows cut off.
  if (value != rows.count) {
    value = std::max(value, 1);
    if (rows.fixed >= value) rows.fixed = value - 1;
    rows.count = value;
  }
}

void ChangeFixedRows(FuzzedDataProvider& input, listtrim::CellGrid& grid, Rows& rows) {
  const int value = input.ConsumeIntegralInRange(-2, kMaxRow + 3);
  const char* expected = nullptr;
  // With 5 rows, 4 is accepted, while 5 and -1 each have their own message. Setting the present
  // value is no error.
  if (value != rows.fixed) {
    if (value < 0) {
      expected = "Gitterindex außerhalb des zulässigen Bereichs";
    } else if (value >= rows.count) {
      expected = "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein";
    }
  }
  try {
    grid.SetFixedRows(value);
    FUZZ_CHECK(expected == nullptr);
    // Reached only when nothing was thrown. After a refusal the old number stands, and CheckAll
    // then makes sure the grid kept it too.
    rows.fixed = value;
  } catch (const listtrim::EInvalidGridOperation& error) {
    FUZZ_CHECK(expected != nullptr && std::string_view(error.what()) == expected);
  }
}

// Any cell, also under the last row.
void CheckOneCell(FuzzedDataProvider& input, const listtrim::CellGrid& grid, const Model& model) {
  const int col = PickColumn(input);
  // Rows 41 to 80 are never written, so they must read as empty.
  const int row = input.ConsumeIntegralInRange(0, 2 * kMaxRow);
  FUZZ_CHECK(grid.Cell(col, row) == Lookup(model, col, row));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  listtrim::CellGrid grid(kColumns, 120, 18);
  Model model;
  Rows rows;

  // Each step takes at least one byte to choose its call, so the loop ends. When the bytes run out
  // within a step, the remaining picks fall to their lowest values.
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 5)) {
      case 0: {
        // Picked in separate statements, because the order in which a call's arguments are
        // evaluated is not fixed and the same input must always replay the same way.
        const int col = PickColumn(input);
        const int row = PickRow(input);
        std::string text = PickText(input);
        grid.SetCell(col, row, text);
        Store(model, col, row, std::move(text));
        break;
      }
      case 1:
        CopyWithinGrid(input, grid, model);
        break;
      case 2:
        WriteRow(input, grid, model);
        break;
      case 3:
        ChangeRowCount(input, grid, rows);
        break;
      case 4:
        ChangeFixedRows(input, grid, rows);
        break;
      default:
        CheckOneCell(input, grid, model);
        break;
    }
    // Checked after every step, so a difference shows at the call that caused it.
    CheckAll(grid, model, rows);
  }
  return 0;
}
