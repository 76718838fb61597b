#include "core/list_steps.h"

#include <array>
#include <string_view>

#include "core/take_field.h"

namespace listtrim {
namespace {

constexpr int kPathColumn = 7;
constexpr int kSavedColumns = 8;

}  // namespace

void LoadList(CellGrid& liste, const std::string& fileName) {
  InputFile file(fileName);
  LoadList(liste, file);
}

void LoadList(CellGrid& liste, ByteSource& file) {
  TextReader reader(file);
  std::array<std::string_view, kListFields> fields;
  int z = -1;
  while (!reader.AtEnd()) {
    ++z;
    // The row count grows before the line is read: a failed read leaves the
    // new row showing what it held before.
    liste.SetRowCount(z + 1);
    std::string_view line = reader.ReadLine();
    for (auto& field : fields) TakeField(line, kListSeparator, field);
    liste.SetRow(z, fields);
  }
  file.Close();
  liste.SetFixedRows(1);
  liste.SetColWidth(6, 50);
  liste.SetColWidth(kPathColumn, 400);
}

void CutPathColumn(CellGrid& liste) {
  for (int r = 1; r < liste.RowCount(); ++r) {
    const std::string_view v = liste.Cell(kPathColumn, r);
    const std::size_t slash = v.rfind('/');
    liste.SetCell(kPathColumn, r,
                  slash == std::string_view::npos ? std::string_view() : v.substr(0, slash));
  }
}

void SaveList(const CellGrid& liste, const std::string& fileName) {
  OutputFile file(fileName);
  for (int r = 0; r < liste.RowCount(); ++r) {
    for (int c = 0; c < kSavedColumns; ++c) {
      file.Write(liste.Cell(c, r));
      file.Write(c == kSavedColumns - 1 ? "\r\n" : ";");
    }
  }
  file.Close();
}

}  // namespace listtrim
