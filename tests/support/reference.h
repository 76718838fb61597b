#pragma once

// The list's rules (core/list/list_rules.h states them) as plain code of its
// own, byte by byte, without the shortcuts that make the load fast: what
// tests, fuzzers and benchmarks hold the load to. Nothing in the program
// runs this, and it takes none of the program's constants, so that a wrong
// one shows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/read/text_file.h"

namespace listtrim::reference {

inline constexpr char kQuote = '"';
inline constexpr char kEndOfInput = 26;
inline constexpr std::size_t kFields = 42;
inline constexpr char kSeparator = ';';
inline constexpr std::size_t kShown = 8;

// Cuts the next field off the front of `line` into `field` by the field
// rule; `line` keeps what follows. `field` views the bytes `line` viewed.
void TakeField(std::string_view& line, char separator, std::string_view& field);

// The first `count` fields of `line`, as that many TakeField calls give them.
std::vector<std::string> Fields(std::string_view line, std::size_t count,
                                char separator = kSeparator);

// Reads a text line by line, by the line rule.
class TextReader {
 public:
  // Reads of `readSize` bytes, as a file layer makes them.
  explicit TextReader(ByteSource& source, std::size_t readSize = std::size_t{1} << 20)
      : source_(source), readSize_(readSize) {}

  // True when no bytes are left or the next one is a 26.
  bool AtEnd();
  // The next line without its end; empty at the end of the input.
  std::string ReadLine();
  // Bytes taken from the source so far.
  std::uint64_t BytesRead() const { return bytesRead_; }

 private:
  // The next byte, or -1 at the end of the input.
  int Peek();

  ByteSource& source_;
  std::size_t readSize_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;  // the next byte in buffer_, up to end_
  std::size_t end_ = 0;
  std::uint64_t bytesRead_ = 0;
};

// The lines of a whole text, as a TextReader gives them.
std::vector<std::string> Lines(std::string_view text);

// What one cut leaves of a path: everything before its last slash; nothing
// where it has none.
std::string Cut(std::string_view path);

// The saved line of a row whose shown cells are `cells`, the first kShown of
// them (empty ones where there are fewer): each as it stands, a ';' after
// each but the last, which CR LF follows.
std::string SavedLine(std::span<const std::string> cells);
// The saved lines of every row of a grid, its shown cells as they read.
std::string SavedText(const CellGrid& liste);

// Step "1" as the window does it: every line into a row, kFields TakeField
// calls per line, each row stored whole; the header fixed, the path columns
// widened. Failures go out as they come, leaving the grid as
// far as it got.
void LoadList(CellGrid& liste, ByteSource& file);

// The window's grid as a fresh window has it: 8 columns, each 120 pixels
// wide, and rows 18 pixels high.
struct GridShape {
  int columns;
  int colWidth;
  int rowHeight;
};
inline constexpr GridShape kWindowGrid{8, 120, 18};

// A fresh grid of that shape: a CellGrid, or the `Grid` named (a
// TStringGrid, given its parent where it has one).
template <class Grid = CellGrid, class... Parent>
Grid WindowGrid(Parent*... parent) {
  return Grid(kWindowGrid.columns, kWindowGrid.colWidth, kWindowGrid.rowHeight, parent...);
}

}  // namespace listtrim::reference
