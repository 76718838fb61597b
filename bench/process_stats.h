#pragma once

#include <cstdint>

namespace listtrim::bench {

// Bytes in decimal megabytes, as the numbers are reported.
inline double Megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e6; }

// The process's high-water mark of resident memory, in bytes (getrusage).
std::uint64_t PeakRssBytes();
// Resident memory right now, in bytes.
std::uint64_t CurrentRssBytes();
// Page faults served so far without reading from disk: each first touch of a
// fresh page of memory costs one.
std::uint64_t MinorFaults();

// The kernel's count of this process's read and write calls and of the bytes
// they moved, whatever the target; the difference across a step tells how
// large the buffers were that it read and wrote through.
struct IoCounts {
  std::uint64_t readCalls = 0;
  std::uint64_t writeCalls = 0;
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesWritten = 0;
};
IoCounts ReadIoCounts();

}  // namespace listtrim::bench
