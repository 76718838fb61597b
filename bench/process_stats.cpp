/*
 * Reads the running process's own memory, page-fault and I/O figures afresh from the kernel on
 * each call, through getrusage and Linux's /proc/self; a source that cannot be read yields zeros
 * instead of an error.
 */
#include "bench/process_stats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace listtrim::bench {

std::uint64_t PeakRssBytes() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // Linux counts in KiB
}

std::uint64_t MinorFaults() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<std::uint64_t>(usage.ru_minflt);
}

std::uint64_t CurrentRssBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  if (!(statm >> size >> resident)) return 0;
  // statm counts in pages, so 500 resident pages of 4096 bytes come out as 2,048,000.
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

IoCounts ReadIoCounts() {
  IoCounts counts;
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "syscr:") counts.readCalls = value;
    if (key == "syscw:") counts.writeCalls = value;
    if (key == "rchar:") counts.bytesRead = value;
    if (key == "wchar:") counts.bytesWritten = value;
  }
  return counts;
}

}  // namespace listtrim::bench
