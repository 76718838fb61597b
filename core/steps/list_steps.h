#pragma once

#include <limits>
#include <string>

#include "core/failure/failure.h"
#include "core/failure/in_out_error.h"
#include "core/list/cell_grid.h"
#include "core/list/cut_record.h"
#include "core/list/list_rules.h"
#include "core/read/text_file.h"
#include "core/steps/step_progress.h"

namespace listtrim {

// The three steps of the window, as functions on its grid. Each lets its
// failures out as exceptions (EInOutError, EInvalidGridOperation) and keeps
// in the grid whatever it had done before the failure. A step given a
// StepProgress reports to it as it goes; a load or a save told to stop throws
// StepCancelled. A stopped load leaves the grid exactly as it was before; a
// stopped save leaves behind what a failure at that point would.

// Every line of a list file goes into one row, its first kListFields fields
// (see list_rules.h) in columns 0 to kListFields - 1. Of these, a load stores
// only the columns the grid shows and a save writes (at least the
// kShownColumns); the others can never be seen, so their cells are left
// empty instead of holding bytes nobody reads. Texts stored in columns from
// kListFields on stay as they were.

// The most lines a list may have: the grid counts its rows in an int.
inline constexpr int kMaxListRows = std::numeric_limits<int>::max();
// The failure of a load of more lines than that.
inline constexpr const char* kTooManyRows = "Die Liste hat zu viele Zeilen";

// Step 1: reads the list file `fileName` into `liste`, one row per line, the
// first line as the fixed header row; then widens the path column. A gzip
// file is read as the text it holds (see GzipSource). `head`, when given,
// gets the text's first bytes (see LookOfList), also when the load fails or
// is stopped.
void LoadList(CellGrid& liste, const std::string& fileName, StepProgress* progress = nullptr,
              std::string* head = nullptr);
// The same on an open source, which it closes after the last line; a gzip
// source too. Progress counts the source's bytes out of its Size(). A list of more than `rowLimit`
// lines fails with "Die Liste hat zu viele Zeilen" once `rowLimit` rows are
// stored, leaving the grid as a read failing there would.
void LoadList(CellGrid& liste, ByteSource& file, StepProgress* progress = nullptr,
              int rowLimit = kMaxListRows);

// Step 2: cuts the path column of every row under the header once, as
// CutLength has it, by hiding bytes at the end of each path (see CellGrid);
// on several threads where the list is long. What each row lost goes to
// `taken`, when given. Progress counts rows; the cut cannot be stopped. A
// cut that fails (for want of memory) leaves the grid and `taken` as they
// were.
void CutPathColumn(CellGrid& liste, StepProgress* progress = nullptr, CutRecord* taken = nullptr);

// Step 3: writes the saved line (see PutSavedLine) of each of rows 0 to
// RowCount - 1 of `liste` to `fileName`.
// The target is replaced only by the complete list, or written in place
// with a copy of its old bytes (see OutputFile): a failure, a stop or a
// SIGINT, SIGTERM or SIGHUP leaves an existing file as it was. After such a
// signal the program ends as the signal would have ended it. A descriptor
// (/dev/stdout) is written as a stream and keeps what reached it.
// Progress counts rows.
void SaveList(const CellGrid& liste, const std::string& fileName, StepProgress* progress = nullptr);

}  // namespace listtrim
