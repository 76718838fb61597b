#pragma once

// What each system's side (os/linux/, os/windows/) gives the shared part of
// os/, which makes the table of calls from it (system_calls.cpp): every
// entry, by the side's file that fills it, and what the system's own codes
// mean. Only os/ includes this.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

#include "core/os/system_calls.h"

namespace listtrim::os::side {

// files.cpp: files read and written by their handles.
Result<Handle> Open(const char* name, OpenFor what);
Result<Handle> Duplicate(Handle handle);
Result<> Close(Handle handle);
Result<std::size_t> Read(Handle handle, char* buffer, std::size_t size);
Result<std::size_t> Write(Handle handle, const char* bytes, std::size_t size);
Result<std::size_t> Copy(Handle from, std::uint64_t fromOffset, Handle to, std::uint64_t toOffset,
                         std::size_t size);
Result<> Sync(Handle handle);
Result<> Truncate(Handle handle, std::uint64_t length);
Result<> Reserve(Handle handle, std::uint64_t length);
Result<FileFacts> Facts(Handle handle);
Result<FileFacts> FactsOf(const char* name);
Result<Modes> ModesOf(Handle handle);
Result<std::uint64_t> Position(Handle handle);

// names.cpp: where a name leads, and bits that no other program guesses
// easily (the system's random bits), for fresh names.
Result<Target> FindTarget(const char* name);
std::uint64_t UnguessableBits();

// targets.cpp: a save's target, its replacement and spare files.
Result<FileFacts> TargetFacts(const Target& target);
bool MayWrite(const Target& target);
Result<Handle> OpenStream(const Target& target);
Result<Handle> OpenToOverwrite(const Target& target);
Result<Replacement> MakeReplacement(const Target& target, bool exists);
Result<> Replace(Replacement& replacement, const Target& target, bool exists);
void DropReplacement(Replacement& replacement, const Target& target);
Result<Handle> SpareFile(const Target& target, int place);

// memory.cpp: pages, and what is left of memory.
Result<void*> MapPages(std::size_t size, Pages kind);
Result<void*> RemapPages(void* pages, std::size_t size, std::size_t newSize, Pages kind);
void UnmapPages(void* pages, std::size_t size);
std::uint64_t MemoryLeft();

// threads.cpp.
std::thread StartThread(std::function<void()> body);
unsigned Cores();

// errors.cpp: what a code of the system's own (above zero) means
// (SystemError::Is and IoCode, which handle the table's own codes).
bool Means(const SystemError& error, Condition condition);
int IoCodeOf(const SystemError& error, int fallback);

}  // namespace listtrim::os::side
