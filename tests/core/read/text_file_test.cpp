#include "core/read/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/failure/in_out_error.h"
#include "core/steps/list_stream.h"
#include "tests/support/error_text.h"
#include "tests/support/scoped_calls.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

int OpenError(const std::string& name) {
  try {
    InputFile file(name);
  } catch (const EInOutError& e) {
    return e.ErrorCode();
  }
  return 0;
}

TEST(InputFile, RefusesWhatCannotBeReadWithTheFileLayersCodes) {
  TempFolder folder;
  WriteFile(folder / "list.csv", "a;b\n");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string name;
    int code;
  };
  const std::vector<Case> table = {
      {folder / "list.csv", 0},
      {folder / "missing.csv", 2},
      {folder / "missing/list.csv", 3},
      {folder / "list.csv/x", 3},
      {"", 3},
      {folder.Path().string(), 5},
      {folder / "fifo", 5},  // must not wait for a writer
      {"/dev/zero", 5},      // must not read forever
  };
  for (const Case& c : table) EXPECT_EQ(OpenError(c.name), c.code) << "'" << c.name << "'";
}

// Where the child's reads tell the test that they begin.
int readsBegun = -1;

// The batch mode reads its standard input as it writes: a signal while a
// read waits for input that does not come ends the run as the signal asks,
// and the earlier output file stays as it was, with nothing beside it.
TEST(DescriptorSource, ASignalEndsAReadThatWaitsAndTheEarlierFileStays) {
  TempFolder folder;
  const std::string name = folder / "out.csv";
  WriteFile(name, "earlier\r\n");
  int input[2] = {-1, -1};
  int begun[2] = {-1, -1};
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(begun, O_CLOEXEC), 0);
  // A header and a row arrive; then the input waits for more.
  const std::string lines = "Kopf;;;;;;;Pfad\r\nx;;;;;;;/a/b\r\n";
  ASSERT_EQ(::write(input[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(input[1]);
    readsBegun = begun[1];
    const testing_support::ScopedCalls calls;
    calls->read = [](os::Handle file, char* buffer, std::size_t size) {
      [[maybe_unused]] const ssize_t told = ::write(readsBegun, "r", 1);
      return os::OwnCalls().read(file, buffer, size);
    };
    DescriptorSource source{os::Handle(input[0])};
    const std::string error = testing_support::ErrorText([&] { StreamList(source, name, 1); });
    ::_exit(error == "no error" ? 3 : 4);
  }
  ::close(begun[1]);
  // The first read takes the lines, the second waits.
  char byte = 0;
  for (int reads = 0; reads < 2 && ::read(begun[0], &byte, 1) == 1;) ++reads;
  ::close(begun[0]);
  // A signal that comes right before the wait begins is noted only; the next
  // one breaks the wait.
  int status = 0;
  for (int tries = 0; ::waitpid(child, &status, WNOHANG) == 0; ++tries) {
    if (tries == 250) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "the read went on waiting";
      break;
    }
    ::kill(child, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(input[1]);
  ::close(input[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_EQ(ReadFile(name), "earlier\r\n");
  EXPECT_EQ(testing_support::Names(folder.Path()), std::vector<std::string>{"out.csv"});
}

}  // namespace
}  // namespace listtrim
