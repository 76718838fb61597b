// A gzip file read while memory runs out, through operator new, which this
// test program replaces for all of its code; hence a program of its own.

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "core/read/gzip_source.h"
#include "tests/support/fake_source.h"
#include "tests/support/few_threads.h"
#include "tests/support/gzip_text.h"
#include "tests/support/watched_new.h"

namespace listtrim {
namespace {

using testing_support::allocationsUntilFailure;
using testing_support::FakeSource;
using testing_support::FewThreads;
using testing_support::Gzipped;

// What a read of `file` to its end gives where memory runs out after
// `granted` allocations, whether it ran out, and whether the read needed no
// more than those.
struct Outcome {
  std::string text;
  bool ranOut = false;
  bool enough = false;
};

Outcome ReadWithMemoryFor(const std::string& file, long granted, std::size_t size) {
  Outcome outcome;
  outcome.text.reserve(size);
  FakeSource source(file, {70000});
  std::vector<char> buffer(std::size_t{256} << 10);
  allocationsUntilFailure = granted + 1;
  try {
    GzipSource text(source);
    for (std::size_t n = 0; (n = text.Read(buffer.data(), buffer.size())) > 0;) {
      outcome.text.append(buffer.data(), n);
    }
  } catch (const std::bad_alloc&) {
    outcome.ranOut = true;
  }
  outcome.enough = allocationsUntilFailure > 0;
  allocationsUntilFailure = -1;
  return outcome;
}

// Memory runs out at each allocation in turn, from the first on, until a
// read to the end allocates no more than it was granted. Each read gives
// the text's start and then std::bad_alloc, or the whole text: never a
// crash, another failure or text that is not there, whether the file is
// inflated on a thread of its own or on the calling one.
TEST(GzipSource, MemoryRunningOutEndsTheReadWithBadAlloc) {
  std::string list;
  for (int i = 0; list.size() < (std::size_t{6} << 20); ++i) {
    list += "/srv/daten/kunden/" + std::to_string(i * 7919 % 100003) + "/lieferschein.xlsx\r\n";
  }
  const std::string file = Gzipped(list);
  for (const int threads : {-1, 0}) {
    const FewThreads few(threads);
    for (long granted = 0;; ++granted) {
      SCOPED_TRACE(testing::Message() << "threads " << threads << ", granted " << granted);
      const Outcome read = ReadWithMemoryFor(file, granted, list.size());
      ASSERT_TRUE(list.compare(0, read.text.size(), read.text) == 0) << "not the text's start";
      ASSERT_EQ(read.ranOut, !read.enough) << read.text.size() << " bytes of " << list.size();
      if (read.enough) {
        EXPECT_EQ(read.text.size(), list.size());
        break;
      }
    }
  }
}

}  // namespace
}  // namespace listtrim
