#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace listtrim::os {

// Everything the core asks of the operating system goes through the table of
// calls below, one entry for each call, so that a second system needs a
// second table and nothing else, and so that a test can put any one entry
// out of order and put the whole table back with one call.
//
// Every entry answers the same way: a value, or the error the system gave
// (SystemError), never through errno. A call that a signal interrupts is
// made again inside the table; only where it may wait without end (reading
// or writing a stream, waiting for a lock or for room in a pipe) does a
// signal noted by a SaveSignalGuard end it, with an error that is
// Is(Condition::kStopped).

// An open file, folder or stream of the system's (a descriptor here). A
// default one is closed; relative to a closed folder, a name is taken as it
// stands, as from the current folder.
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
  kOpenUnnamed,
  kDuplicate,
  kClose,
  kRead,
  kWrite,
  kCopy,
  kSync,
  kTruncate,
  kReserve,
  kLock,
  kFacts,
  kFactsAt,
  kModes,
  kPosition,
  kReadLink,
  kLink,
  kRename,
  kRemove,
  kGiveOwner,
  kSetPermissions,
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
};

// A call that failed: which one, and the system's code for why (errno, or
// on Windows GetLastError()).
// Codes below zero are the table's own.
struct SystemError {
  // The source of a copy ended before the length asked for.
  static constexpr int kEndedEarly = -1;
  // A signal noted by a SaveSignalGuard ended a call that waited.
  static constexpr int kStoppedBySignal = -2;

  Call call = Call::kNone;
  int code = 0;

  bool Is(Condition condition) const;
  // The file layer's I/O code (see io_code in errors.h); `fallback` for a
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
  const T* operator->() const { return &value_; }
  const SystemError& Error() const { return error_; }

 private:
  T value_{};
  SystemError error_;
};

// How a file is opened.
enum class OpenFor : std::uint8_t {
  kReading,   // an existing file, to read; the open itself never waits (a FIFO)
  kWriting,   // an existing file, to read and overwrite; neither does this one
  kCreating,  // a new file of that name, to read and write; fails where the name is taken
  kFolder,    // a folder, for calls relative to it; one that may be searched
              // but not listed is opened too
  // Any existing file, to read or to write as a stream, as a shell opens a
  // redirection: the open waits for a FIFO's other end (a signal noted by a
  // SaveSignalGuard ends the wait), and a file is neither created nor cut.
  kStreamIn,
  kStreamOut,
};

// What the system says of a file.
struct FileFacts {
  // A FIFO (a named pipe) is kFifo where the system has them; a device, a
  // socket or a pipe without a name is kOther.
  enum class Kind : std::uint8_t { kRegular, kFolder, kLink, kFifo, kOther };
  Kind kind = Kind::kOther;
  std::uint64_t size = 0;   // bytes; a link's text's length as the system states it
  std::uint64_t links = 0;  // names the file has
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  // The permission bits, 07777 at most; on Windows the attributes a file
  // that replaces this one takes over (read-only, hidden, system, ...).
  std::uint32_t permissions = 0;
  // Which file it is: two handles with the same device and inode are open on
  // the same file, whatever names led to it.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// For FactsAt: a symbolic link itself, or what it leads to.
enum class Follow : std::uint8_t { kNo, kYes };

// What pages are asked for: any, or large ones where the system gives them
// to a program, which cut the page faults of a large store by an order of
// magnitude.
enum class Pages : std::uint8_t { kSmall, kLarge };

// How an open handle may be used.
struct Modes {
  bool readable = false;
  bool writable = false;
};

// The table. Offsets and lengths are in bytes; names are relative to
// `folder` handles as Handle describes.
struct SystemCalls {
  // Files and folders.
  Result<Handle> (*open)(Handle folder, const char* name, OpenFor what, std::uint32_t permissions);
  // A new file without a name in `folder`, to read and write.
  Result<Handle> (*openUnnamed)(Handle folder, std::uint32_t permissions);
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

  // Flushes the file, or a folder's names, to the disk.
  Result<> (*sync)(Handle handle);
  Result<> (*truncate)(Handle handle, std::uint64_t length);
  // Room on the disk for `length` bytes from the start, the file's length
  // unchanged.
  Result<> (*reserve)(Handle handle, std::uint64_t length);
  // An exclusive lock on the whole file, waited for; it goes with the handle.
  Result<> (*lock)(Handle handle);

  Result<FileFacts> (*facts)(Handle handle);
  Result<FileFacts> (*factsAt)(Handle folder, const char* name, Follow follow);
  Result<Modes> (*modes)(Handle handle);
  // Where the handle reads and writes next.
  Result<std::uint64_t> (*position)(Handle handle);
  // The text of the symbolic link `name`, cut without notice where it does
  // not fit.
  Result<std::size_t> (*readLink)(const char* name, char* buffer, std::size_t size);

  // Gives the unnamed file `file` the name `name` in `folder`.
  Result<> (*link)(Handle file, Handle folder, const char* name);
  // Replaces `to` with `from` at once.
  Result<> (*rename)(Handle fromFolder, const char* from, Handle toFolder, const char* to);
  Result<> (*remove)(Handle folder, const char* name);
  Result<> (*giveOwner)(Handle handle, std::uint32_t owner, std::uint32_t group);
  Result<> (*setPermissions)(Handle handle, std::uint32_t permissions);

  // Whether this process may write the file `name` in `folder`.
  bool (*mayWrite)(Handle folder, const char* name);
  // Whether names may be added to `folder`.
  bool (*takesNewNames)(Handle folder);
  // Whether `folder` keeps every name it has (append-only).
  bool (*keepsEveryName)(Handle folder);
  // Whether this process can give a new file this owner and group.
  bool (*mayGiveOwner)(std::uint32_t owner, std::uint32_t group);
  // Bits that no other program guesses easily.
  std::uint64_t (*unguessable)();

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

// Names.

// The folder a file name is in: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& name);
// The name within its folder: "." for a name that ends in the separator.
std::string BaseOf(const std::string& name);
// The open handle of this process that `name` stands for (/dev/fd/N,
// /proc/self/fd/N, ...), or a closed one.
Handle HandleNamed(const std::string& name);
// The standard input, and a name HandleNamed() gives the standard output for.
Handle StandardInput();
std::string StandardOutputName();

}  // namespace listtrim::os
