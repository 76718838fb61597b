#include "tests/support/reference.h"

#include <array>

#include "tests/support/fake_source.h"

namespace listtrim::reference {
namespace {

// The cast keeps bytes above 127 from counting as blanks where char is signed: 0xE4 is 228 here,
// not -28.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

void TakeField(std::string_view& line, char separator, std::string_view& field) {
  std::string_view raw;
  if (line.empty()) {
    raw = {};
  } else if (line[0] == kQuote) {
    // The opening quote goes; the raw field runs up to and with the first
    // quote that a separator follows.
    std::size_t i = 1;
    while (i + 1 < line.size() && !(line[i] == kQuote && line[i + 1] == separator)) ++i;
    // For "a;b";c the loop stops at i = 4: raw is a;b with its closing quote, and line becomes c.
    if (i + 1 < line.size()) {
      raw = line.substr(1, i);
      line = line.substr(i + 2);
    } else {
      raw = line.substr(1);
      line = {};
    }
  } else {
    std::size_t i = 0;
    while (i < line.size() && line[i] != separator) ++i;
    raw = line.substr(0, i);
    line = i < line.size() ? line.substr(i + 1) : std::string_view();
  }
  // The trim runs while a closing quote is still in place.
  while (!raw.empty() && IsBlank(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && IsBlank(raw.back())) raw.remove_suffix(1);
  // One quote at most goes, and no second trim follows, so blanks just inside a closing quote
  // stay.
  if (!raw.empty() && raw.back() == kQuote) raw.remove_suffix(1);
  field = raw;
}

std::vector<std::string> Fields(std::string_view line, std::size_t count, char separator) {
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view field;
    TakeField(line, separator, field);
    fields.emplace_back(field);
  }
  return fields;
}

int TextReader::Peek() {
  if (next_ == end_) {
    buffer_.resize(readSize_);
    end_ = source_.Read(buffer_.data(), buffer_.size());
    next_ = 0;
    bytesRead_ += end_;
    if (end_ == 0) return -1;
  }
  return static_cast<unsigned char>(buffer_[next_]);
}

bool TextReader::AtEnd() {
  const int c = Peek();
  return c == -1 || c == kEndOfInput;
}

std::string TextReader::ReadLine() {
  std::string line;
  if (AtEnd()) return line;
  for (int c = Peek(); c != -1; c = Peek()) {
    ++next_;
    // A 26 met here is an ordinary byte; it ends the input only where AtEnd finds it, before a
    // line.
    if (c == '\n') break;
    if (c != '\r') line.push_back(static_cast<char>(c));
  }
  return line;
}

std::vector<std::string> Lines(std::string_view text) {
  testing_support::FakeSource source(text);
  TextReader reader(source, text.size() + 1);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

std::string Cut(std::string_view path) {
  std::size_t slash = path.size();
  while (slash > 0 && path[slash - 1] != '/') --slash;
  return std::string(path.substr(0, slash > 0 ? slash - 1 : 0));
}

std::string SavedLine(std::span<const std::string> cells) {
  std::string line;
  for (std::size_t c = 0; c < kShown; ++c) {
    if (c < cells.size()) line += cells[c];
    line += c + 1 < kShown ? ";" : "\r\n";
  }
  return line;
}

std::string SavedText(const CellGrid& liste) {
  std::string text;
  std::vector<std::string> cells(kShown);
  for (int r = 0; r < liste.RowCount(); ++r) {
    for (std::size_t c = 0; c < kShown; ++c) cells[c] = liste.Cell(static_cast<int>(c), r);
    text += SavedLine(cells);
  }
  return text;
}

void LoadList(CellGrid& liste, ByteSource& file) {
  TextReader reader(file);
  std::array<std::string_view, kFields> fields;
  int z = -1;
  while (!reader.AtEnd()) {
    ++z;
    // The row must exist before SetRow fills it. An empty input never gets here and leaves the row
    // count alone.
    liste.SetRowCount(z + 1);
    const std::string text = reader.ReadLine();
    std::string_view line = text;
    for (std::string_view& field : fields) TakeField(line, kSeparator, field);
    liste.SetRow(z, fields);
  }
  file.Close();
  liste.SetFixedRows(1);
  liste.SetColWidth(6, 50);
  liste.SetColWidth(7, 400);
}

}  // namespace listtrim::reference
