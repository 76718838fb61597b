#pragma once

#include <cstdint>
#include <string>

#include "core/read/text_file.h"
#include "core/steps/list_steps.h"

namespace listtrim {

// The batch mode's three steps in one pass: loads `file` as LoadList would
// into a grid as a fresh window has it, cuts its path column `cuts` times as
// CutPathColumn would, and saves it to `output` as SaveList would, with the
// same bytes and the same failure. No grid is made: blocks of lines are read,
// split, cut and joined on the spare cores as they come and written in
// order, so memory stays at a few blocks whatever the list's size. `file` is
// closed after its last line. A gzip file is read as the text it holds, as
// the load reads it.
//
// Where the steps would fail, the first failure is the one thrown: a failed
// load wins over a save that could not begin or failed part-way, as the load
// came first. A target file is replaced only once the whole list is written
// and keeps its bytes on any failure, stop or noted signal (see OutputFile).
// A noted signal ends the program at once, the target left as it was, also
// while a helper thread works on a long line (EndBySaveSignal).
// A stream target (the caller's stream, or a name that stands for a handle)
// gets the rows as they come, so on a failed load it holds the lines of the
// rows read whole before the failing one; none while fewer than two are, as
// the header is held back until another line shows that the list has a row
// under it.
//
// A target that can only be written in place gets the text in a new file
// first, which is then copied into it (see OutputFile), so that memory stays
// as low on that route too.
//
// Unlike SaveList, it writes a target that is a FIFO or a device as a
// stream, as a shell's filter does, and refuses a folder as one. A stream
// target that is the very file `file` reads (the same device and inode,
// such as a standard output opened on the list) is refused with
// kSameFileText before a byte is written: it would be overwritten while it
// is read. So is the FIFO being read, whose end would never come.
//
// `failed`, where given, gets which of the two files a failure concerns:
// the list read, the target, or neither (a stop, memory running out in a
// cut).
enum class FailedFile : std::uint8_t { kNeither, kInput, kOutput };
inline constexpr const char* kSameFileText = "Eingabe und Ausgabe sind dieselbe Datei";

void StreamList(ByteSource& file, const std::string& output, int cuts, int rowLimit = kMaxListRows,
                FailedFile* failed = nullptr);
// The same to a stream of the caller's (the standard output), written where
// it stands, which stays open.
void StreamList(ByteSource& file, os::Handle output, int cuts, int rowLimit = kMaxListRows,
                FailedFile* failed = nullptr);

}  // namespace listtrim
