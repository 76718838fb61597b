#include "core/steps/list_stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "core/failure/failure.h"
#include "core/list/cell_grid.h"
#include "core/list/field_splitter.h"
#include "core/list/list_rules.h"
#include "core/list/saved_line_writers.h"
#include "core/os/save_signals.h"
#include "core/read/block_reader.h"
#include "core/read/gzip_source.h"
#include "core/read/line_block.h"
#include "core/read/ordered_pool.h"
#include "core/read/page_buffer.h"
#include "core/save/output_file.h"

namespace listtrim {
namespace {

// A block of lines and, once worked on, the lines of the saved file they
// become.
struct StreamJob {
  LineBlock lines;
  bool header = false;  // the block begins with the list's first line
  PageBuffer text;
  std::size_t size = 0;
  std::size_t rows = 0;
};

// Lines longer than this are split straight into their place in the saved
// text and joined there, without a copy of their fields of their own: a
// long line costs its bytes and its saved line's, no more.
constexpr std::size_t kLongLine = std::size_t{1} << 20;
// A saved text that grew beyond this for long lines goes back to the system
// before the job's next block.
constexpr std::size_t kKeptText = std::size_t{8} << 20;

// Turns each line of the block into its saved line: the shown fields as the
// load stores them, the path cut unless the line is the header.
void CutAndJoin(StreamJob& job, int cuts) {
  static_assert(kPathColumn == kShownColumns - 1, "the cut shortens the last field joined");
  static_assert(kHeaderRows == 1, "the header is the first line of the first block");
  std::array<std::size_t, kShownColumns> ends{};
  std::vector<char> fields;
  std::size_t used = 0;
  job.rows = 0;
  if (job.text.Capacity() > kKeptText) job.text = PageBuffer();
  ForEachLine(job.lines, [&](std::string_view line) {
    const bool longLine = line.size() > kLongLine;
    // The fields take no more than the line, and each copy's overrun no
    // more than the splitter's slack.
    if (!longLine && fields.size() < line.size() + kSplitSlack) {
      fields.resize(line.size() + kSplitSlack);
    }
    const std::size_t room = SavedLineLength(line.size()) + kSplitSlack;
    if (job.text.Capacity() < used + room) {
      job.text.Reserve(std::max(used + room, job.text.Capacity() + job.text.Capacity() / 8));
    }
    char* const to = job.text.data() + used;
    char* const split = longLine ? to + kShownColumns - 1 : fields.data();
    SplitFields(line, kListSeparator, ends, split);
    const std::size_t pathBegin = ends[kPathColumn - 1];
    if (!job.header || job.rows >= static_cast<std::size_t>(kHeaderRows)) {
      const std::string_view path(split + pathBegin, ends[kPathColumn] - pathBegin);
      ends[kPathColumn] = pathBegin + CutLength(path, cuts);
    }
    used += longLine ? JoinSavedLineInPlace(to, ends) : WriteSavedLineWithSlack(split, ends, to);
    ++job.rows;
  });
  job.size = used;
}

// Where the first `rows` lines of a saved text end: a saved line holds no
// LF but its last byte, as the load takes LFs for line ends.
std::size_t EndOfRows(std::string_view text, std::size_t rows) {
  std::size_t at = 0;
  for (std::size_t r = 0; r < rows; ++r) at = LineEnd(text, at) + 1;
  return at;
}

// The save's side of the stream. A save that could not begin or failed
// part-way keeps its failure for the end, for a failed load to win over it,
// and takes nothing more.
class StreamOutput {
 public:
  // The streamed text has no length before its end.
  explicit StreamOutput(const std::string& name)
      : StreamOutput(
            [&] { return std::make_unique<OutputFile>(name, nullptr, NamedStreams::kWritten); }) {}
  explicit StreamOutput(os::Handle stream)
      : StreamOutput([&] { return std::make_unique<OutputFile>(stream); }) {}

 private:
  template <typename Open>
  explicit StreamOutput(Open open) {
    try {
      file_ = open();
    } catch (const StepCancelled&) {
      throw;
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

 public:
  void Write(std::string_view text) {
    if (!file_ || text.empty()) return;
    try {
      file_->Write(text);
    } catch (const StepCancelled&) {
      throw;
    } catch (...) {
      failure_ = std::current_exception();
      file_.reset();
    }
  }

  void Close() {
    if (failure_) std::rethrow_exception(failure_);
    file_->Close();
  }

  // Whether the target is a stream into the file `file` reads: a regular
  // file, written at its descriptor's position while it is read, or a FIFO,
  // whose reader would never see its end while the writer is this program.
  bool Overwrites(const ByteSource& file) const {
    if (!file_) return false;
    const auto facts = file_->StreamFacts();
    return facts &&
           (facts->kind == os::FileFacts::Kind::kRegular ||
            facts->kind == os::FileFacts::Kind::kFifo) &&
           file.ReadsFrom(*facts);
  }

  // Leaves the target as it was (see OutputFile::Abandon()).
  void Abandon() noexcept {
    if (file_) file_->Abandon();
  }

  // After a failed load: a stream keeps the lines that came before it, as
  // a filter's reader expects; a file is left as it was.
  void KeepWhatCame() noexcept {
    if (!file_ || file_->WrittenBy() != Route::kStream) return;
    try {
      file_->Flush();
    } catch (...) {
      // The load's failure is the one to report.
    }
  }

 private:
  std::unique_ptr<OutputFile> file_;
  std::exception_ptr failure_;
};

// Passes the saved lines on to the target in order, as the load would store
// their rows: at most `limit` of them, the header's held back until another
// shows that the list has a row under its header.
class RowWriter {
 public:
  RowWriter(StreamOutput& out, std::uint64_t limit) : out_(out), limit_(limit) {}

  void Write(const StreamJob& job) {
    std::string_view text(job.text.data(), job.size);
    std::uint64_t rows = job.rows;
    const bool tooMany = rows > limit_ - stored_;
    if (tooMany) {
      rows = limit_ - stored_;
      text = text.substr(0, EndOfRows(text, static_cast<std::size_t>(rows)));
    }
    if (stored_ + rows <= static_cast<std::uint64_t>(kHeaderRows)) {
      held_.append(text);
    } else if (rows > 0) {
      out_.Write(held_);
      held_.clear();
      out_.Write(text);
    }
    stored_ += rows;
    if (tooMany) throw Exception(kTooManyRows);
  }

  // Rows passed on or held.
  std::uint64_t Stored() const { return stored_; }
  std::uint64_t Limit() const { return limit_; }

 private:
  StreamOutput& out_;
  const std::uint64_t limit_;
  std::uint64_t stored_ = 0;
  std::string held_;
};

// A block of a line this long takes a helper long enough that the calling
// thread leaves it to one: it stays free to notice a signal.
constexpr std::size_t kLongBlock = std::size_t{4} << 20;

void StopOnSignal() {
  if (SaveSignalCaught() != 0) throw StepCancelled();
}

// Reads `file` in blocks, which the spare cores cut and join, and writes
// them in order to `out`.
void ReadAndWrite(ByteSource& file, BlockReader& reader, int cuts, RowWriter& rows,
                  StreamOutput& out) {
  OrderedPool<StreamJob> pool(
      SpareCoreThreads(), [cuts](StreamJob& job) { CutAndJoin(job, cuts); },
      {[](const StreamJob& job) { return job.lines.size > kLongBlock; }, StopOnSignal});
  try {
    bool first = true;
    while (!reader.Ended()) {
      // A signal stops a run that reads without writing too, also inside a
      // line that grows.
      StopOnSignal();
      if (!pool.CanFill()) rows.Write(pool.TakeNext());
      StreamJob& job = pool.Fill();
      reader.Fill(job.lines);
      if (job.lines.size == 0) continue;
      job.header = std::exchange(first, false);
      pool.Submit();
    }
    while (pool.HasNext()) rows.Write(pool.TakeNext());
    if (reader.Failure()) {
      // The row of the line that failed was begun, which counts.
      if (reader.InLine() && rows.Stored() >= rows.Limit()) throw Exception(kTooManyRows);
      std::rethrow_exception(reader.Failure());
    }
  } catch (const StepCancelled&) {
    // A signal: the program ends now, with the target as it was, rather
    // than after a helper's work on a long line.
    out.Abandon();
    EndBySaveSignal();
    throw;
  }
  file.Close();
}

// The load's, cut's and save's rows of `file` to `out`: at most `limit`.
void StreamRows(ByteSource& file, int cuts, std::uint64_t limit, StreamOutput& out) {
  RowWriter rows(out, limit);
  BlockReader reader(file);
  ReadAndWrite(file, reader, cuts, rows, out);
  // The grid's own rules for what follows the last line: a list without
  // lines leaves a fresh grid's empty rows, one of a single line cannot fix
  // its header.
  CellGrid grid(kShownColumns, kDefaultColWidth, kDefaultRowHeight);
  if (rows.Stored() == 0) {
    const std::string empty = EmptySavedLine();
    for (int r = 0; r < grid.RowCount(); ++r) out.Write(empty);
  } else if (rows.Stored() <= static_cast<std::uint64_t>(kHeaderRows)) {
    grid.SetRowCount(static_cast<int>(rows.Stored()));
    grid.SetFixedRows(kHeaderRows);
  }
}

// Streams the list to `output`, a name or a stream.
// `failed` says what the run is at: a failure concerns that file.
template <typename Output>
void Stream(ByteSource& file, const Output& output, int cuts, int rowLimit, FailedFile& failed) {
  // Made first and so gone last: a signal ends the program only once the
  // target is cleaned up.
  const SaveSignalGuard signals;
  StreamOutput out(output);
  failed = FailedFile::kInput;
  if (out.Overwrites(file)) throw Exception(kSameFileText);
  try {
    GzipSource text(file);
    StreamRows(text, cuts, static_cast<std::uint64_t>(std::max(rowLimit, 0)), out);
  } catch (const StepCancelled&) {
    throw;
  } catch (...) {
    out.KeepWhatCame();
    throw;
  }
  failed = FailedFile::kOutput;
  out.Close();
}

template <typename Output>
void StreamTo(ByteSource& file, const Output& output, int cuts, int rowLimit, FailedFile* failed) {
  FailedFile at = FailedFile::kOutput;
  try {
    Stream(file, output, cuts, rowLimit, at);
  } catch (const StepCancelled&) {
    if (failed) *failed = FailedFile::kNeither;
    throw;
  } catch (...) {
    if (failed) *failed = at;
    throw;
  }
  if (failed) *failed = FailedFile::kNeither;
}

}  // namespace

void StreamList(ByteSource& file, const std::string& output, int cuts, int rowLimit,
                FailedFile* failed) {
  StreamTo(file, output, cuts, rowLimit, failed);
}

void StreamList(ByteSource& file, os::Handle output, int cuts, int rowLimit, FailedFile* failed) {
  StreamTo(file, output, cuts, rowLimit, failed);
}

}  // namespace listtrim
