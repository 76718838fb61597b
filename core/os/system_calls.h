#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace listtrim::os {

// Everything the core asks of the operating system goes through the table of
// calls below. Each entry says what the core wants (a file to read, a new
// file that is to take a target's place, a place for a spare copy, pages of
// memory), and each system's side (os/linux/, os/windows/) fills every entry
// its own way: the core sees no mode bits, owners or folder handles, and no
// side fakes a call of the other's. A test can put any entry out of order and
// put the whole table back with one call.
//
// Every entry answers the same way: a value, or the error the system gave
// (SystemError), never through errno. A call that a signal interrupts is
// made again inside the table; only where it may wait without end (reading
// or writing a stream, waiting for a lock or for room in a pipe) does a
// signal noted by a SaveSignalGuard end it, with an error that is
// Is(Condition::kStopped).

// An open file or stream of the system's (a descriptor, a HANDLE). A default
// one is closed.
class Handle {
 public:
  constexpr Handle() = default;
  constexpr explicit Handle(std::intptr_t value) : value_(value) {}
  constexpr bool IsOpen() const { return value_ != kClosed; }
  constexpr std::intptr_t Value() const { return value_; }
  friend constexpr bool operator==(Handle, Handle) = default;

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t value_ = kClosed;
};

// Which call of the table failed.
enum class Call : std::uint8_t {
  kNone,
  kOpen,
  kDuplicate,
  kClose,
  kRead,
  kWrite,
  kCopy,
  kSync,
  kTruncate,
  kReserve,
  kFacts,
  kModes,
  kPosition,
  kFindTarget,
  kCreate,      // a new file (a replacement, a spare file) could not be made or named
  kReplace,     // the replacement could not take the target's place
  kFlushNames,  // it took the place, but the folder's names could not be flushed
  kMapPages,
  kRemapPages,
};

// What a failure means to the core, whatever the system's own code.
enum class Condition : std::uint8_t {
  kMissing,       // no file of that name
  kExists,        // a file of that name is there already
  kDenied,        // the rights do not allow it
  kNotPermitted,  // not allowed to anyone but a privileged process, or by a flag
  kBusy,          // in use, as a name that is mounted over
  kUnsupported,   // the file system or the kind of file does not offer the call
  kStopped,       // a signal noted by a SaveSignalGuard ended the wait
  kNoSuchPlace,   // spareFile has no place of that number
};

// A call that failed: which one, and the system's code for why (errno, or
// on Windows GetLastError()).
// Codes below zero are the table's own.
struct SystemError {
  // The source of a copy ended before the length asked for.
  static constexpr int kEndedEarly = -1;
  // A signal noted by a SaveSignalGuard ended a call that waited.
  static constexpr int kStoppedBySignal = -2;
  // spareFile was asked for a place past its last.
  static constexpr int kNoSuchPlace = -3;

  Call call = Call::kNone;
  int code = 0;

  bool Is(Condition condition) const;
  // The file layer's I/O code (see io_codes.h); `fallback` for a
  // code it has none for: the read or the write fault.
  int IoCode(int fallback) const;
};

// What memoryLeft gives where the system does not tell.
inline constexpr std::uint64_t kMemoryUnknown = ~std::uint64_t{0};

// What a call gives when it has nothing to give but success.
struct Done {};

// A call's value, or the error it failed with.
template <typename T = Done>
class [[nodiscard]] Result {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): a call returns its value as it is.
  Result(T value) : value_(std::move(value)) {}
  // NOLINTNEXTLINE(google-explicit-constructor): ... or its error.
  Result(SystemError error) : error_(error) {}

  bool Ok() const { return error_.code == 0; }
  explicit operator bool() const { return Ok(); }
  const T& operator*() const { return value_; }
  T& operator*() { return value_; }
  const T* operator->() const { return &value_; }
  const SystemError& Error() const { return error_; }

 private:
  T value_{};
  SystemError error_;
};

// How a file is opened by its name.
enum class OpenFor : std::uint8_t {
  // An existing file, to read; the open itself never waits (a FIFO).
  kReading,
  // Any existing file, to read as a stream, as a shell opens a redirection:
  // the open waits for a FIFO's writer (a signal noted by a SaveSignalGuard
  // ends the wait).
  kStreamIn,
};

// What the system says of a file.
struct FileFacts {
  // A FIFO (a named pipe) is kFifo where the system has them; a device, a
  // socket or a pipe without a name is kOther.
  enum class Kind : std::uint8_t { kRegular, kFolder, kFifo, kOther };
  Kind kind = Kind::kOther;
  std::uint64_t size = 0;   // bytes
  std::uint64_t links = 0;  // names the file has; a name that is a link to it counts as one
  // Which file it is: two handles with the same device and inode are open on
  // the same file, whatever names led to it.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// Where a save's bytes go, as findTarget found it: an open handle of this
// process that the name stood for (a stream, written where it stands), or
// else the place of a name, as the system's side keeps it: on Linux the
// folder, held open in `held` for calls relative to it, and the name in it;
// on Windows the name as it was given, every call following its links. The
// caller closes `held` once the save is over.
struct Target {
  Handle handle;
  Handle held;
  std::string name;
};

// A new file that is to take a target's place, as makeReplacement made it:
// its handle, and the name it has meanwhile where it needs one (the side's
// own; empty while it has none).
struct Replacement {
  Handle file;
  std::string name;
};

// What pages are asked for: any, or large ones where the system gives them
// to a program, which cut the page faults of a large store by an order of
// magnitude.
enum class Pages : std::uint8_t { kSmall, kLarge };

// How an open handle may be used.
struct Modes {
  bool readable = false;
  bool writable = false;
};

// The table. Offsets and lengths are in bytes; names are in UTF-8.
struct SystemCalls {
  // Files, read and written by their handles.
  Result<Handle> (*open)(const char* name, OpenFor what);
  // A second handle of the same open file, with its own lifetime.
  Result<Handle> (*duplicate)(Handle handle);
  // Closes the handle whatever the result; an interrupted close counts as done.
  Result<> (*close)(Handle handle);

  // Up to `size` bytes, 0 only at the end.
  Result<std::size_t> (*read)(Handle handle, char* buffer, std::size_t size);
  // Up to `size` bytes, at least one: a stream that another program left
  // non-blocking is waited for until it takes some. Bytes written to a file
  // start on their way to the disk as they come, so that a flush at the end
  // has little left to wait for.
  Result<std::size_t> (*write)(Handle handle, const char* bytes, std::size_t size);
  // Copies up to `size` bytes from one file to another, each at its offset
  // (their positions stay), sharing blocks where the file system can, else
  // through a buffer: how many, fewer only where `from` ends.
  Result<std::size_t> (*copy)(Handle from, std::uint64_t fromOffset, Handle to,
                              std::uint64_t toOffset, std::size_t size);

  // Flushes the file to the disk; Condition::kUnsupported for a stream.
  Result<> (*sync)(Handle handle);
  Result<> (*truncate)(Handle handle, std::uint64_t length);
  // Room on the disk for `length` bytes from the start, the file's length
  // unchanged.
  Result<> (*reserve)(Handle handle, std::uint64_t length);

  Result<FileFacts> (*facts)(Handle handle);
  // The facts of the file a name leads to, links followed.
  Result<FileFacts> (*factsOf)(const char* name);
  Result<Modes> (*modes)(Handle handle);
  // Where the handle reads and writes next.
  Result<std::uint64_t> (*position)(Handle handle);

  // A save's target. Where the bytes saved to `name` go: its links followed
  // where the system's own calls would not follow them, and a name that
  // stands for a handle of this process (on Linux /dev/stdout, /dev/fd/N,
  // /proc/self/fd/N and links to them) taken as that handle. Fails where the
  // name's folder is not there (Condition::kMissing) or cannot be searched,
  // or where its links go round in circles.
  Result<Target> (*findTarget)(const char* name);
  // The facts of the target's file, links followed; Condition::kMissing
  // where there is none.
  Result<FileFacts> (*targetFacts)(const Target& target);
  // Whether this process may write the target's file.
  bool (*mayWrite)(const Target& target);
  // The target's file, to write as a stream, as a shell opens a redirection:
  // the open waits for a FIFO's reader (a signal noted by a SaveSignalGuard
  // ends the wait), and nothing is created or cut.
  Result<Handle> (*openStream)(const Target& target);
  // The target's own file, to read and to overwrite from its first byte; a
  // regular file locked against other writers first (waited for; a signal
  // noted by a guard ends the wait), unless its file system has no locks.
  // The open itself never waits (a FIFO).
  Result<Handle> (*openToOverwrite)(const Target& target);

  // A new file in the target's folder, to read and write, that is to take
  // the target's place once written (replace). Where the target `exists`,
  // it has the target's owner and rights (on Linux its owner, group and mode
  // bits; on Windows its attributes); a file for a new name has what the
  // system gives new files. Fails with Condition::kDenied or kNotPermitted
  // where no new file may take the place: the folder takes no new name or
  // keeps every name it has, or the old file's owner cannot be given.
  Result<Replacement> (*makeReplacement)(const Target& target, bool exists);
  // Puts the replacement, flushed by then, in the target's place at once,
  // and flushes the folder's names. Fails with Call::kCreate or kReplace
  // where the target still holds what it held, the replacement open and
  // with no name left beside it (kReplace, Condition::kBusy or
  // kNotPermitted: a target that refuses to be replaced, as a file mounted
  // over its name); with Call::kFlushNames where only the flush failed.
  Result<> (*replace)(Replacement& replacement, const Target& target, bool exists);
  // Closes the replacement and removes the name it has, if any: the target
  // as it was and nothing beside it. Safe to call from an exit handler.
  void (*dropReplacement)(Replacement& replacement, const Target& target);
  // A new file without a name (or whose name goes at once), to read and
  // write, for bytes on their way: the old bytes of a target written in
  // place, a text for it whose length is known only at its end. `place`
  // counts the places the side knows, from 0, the cheapest first (on Linux
  // the target's folder, where a file system that copies on write shares
  // the copy's blocks with the target, then the temporary folder, $TMPDIR,
  // and /tmp; on Windows the temporary folder). Condition::kNoSuchPlace
  // past the last.
  Result<Handle> (*spareFile)(const Target& target, int place);

  // Runs `handler` when the program ends by exit(), as Qt ends it when the
  // display goes away.
  void (*atExit)(void (*handler)());

  // Memory: pages of `size` bytes that read as zero until written.
  Result<void*> (*mapPages)(std::size_t size, Pages kind);
  // Makes the pages `newSize` bytes, moved where need be; new bytes are zero.
  Result<void*> (*remapPages)(void* pages, std::size_t size, std::size_t newSize, Pages kind);
  void (*unmapPages)(void* pages, std::size_t size);
  // The bytes of memory this process may still take before the system runs
  // out: what the system has available, less where a limit of the process's
  // own (ulimit -v) leaves less. kMemoryUnknown where it cannot tell.
  std::uint64_t (*memoryLeft)();

  // Threads: starts one running `body`; throws std::system_error where the
  // system has none to give, or where a memory limit would leave the
  // thread's work no room beside its stack.
  std::thread (*startThread)(std::function<void()> body);
  // The cores this process may run on.
  unsigned (*cores)();
};

// The calls in use: the system's own, unless a test put others in their
// place.
const SystemCalls& Calls();
// The system's own calls, for a test's stand-in to pass a call on to.
const SystemCalls& OwnCalls();
// For tests: the table in use, to put other calls into, one by one.
SystemCalls& CallsForTesting();
// Puts back every one of the system's own calls.
void RestoreSystemCalls();

// Closes `handle` where it is open, ignoring a failure, and leaves it closed.
inline void CloseQuietly(Handle& handle) {
  if (handle.IsOpen()) static_cast<void>(Calls().close(std::exchange(handle, Handle())));
}

// Names.

// The folder a file name is in: "." for a bare name.
std::string FolderOf(const std::string& name);
// The name within its folder: "." for a name that ends in a separator.
std::string BaseOf(const std::string& name);

// The standard streams, as the system's own handles.
Handle StandardInput();
Handle StandardOutput();

}  // namespace listtrim::os
