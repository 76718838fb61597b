#include "core/os/system_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "core/failure/in_out_error.h"

namespace listtrim {
namespace {

extern "C" void IgnoreSignal(int /*signal*/) {}

// A signal that interrupts a call is not its failure: the call is made
// again, until what it waited for comes. (Only a signal a save's guard
// noted ends a wait; see the save's and the batch mode's tests.)
TEST(SystemCalls, ASignalInTheMiddleOfAReadIsNoFailure) {
  struct sigaction note {};
  note.sa_handler = &IgnoreSignal;
  sigemptyset(&note.sa_mask);
  note.sa_flags = 0;  // no SA_RESTART: the read returns EINTR
  struct sigaction earlier {};
  ASSERT_EQ(::sigaction(SIGUSR1, &note, &earlier), 0);
  int pipe[2] = {-1, -1};
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  const pthread_t reader = ::pthread_self();
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(::write(pipe[1], "x", 1), 1);
  });
  char byte = 0;
  const auto n = os::Calls().read(os::Handle(pipe[0]), &byte, 1);
  writer.join();
  ::sigaction(SIGUSR1, &earlier, nullptr);
  ::close(pipe[0]);
  ::close(pipe[1]);
  ASSERT_TRUE(n.Ok()) << "failed with " << n.Error().code;
  EXPECT_EQ(*n, 1u);
  EXPECT_EQ(byte, 'x');
}

// What the system's codes say in the file layer's terms, where a shell's
// filter meets them: each its own text, none a bare number.
TEST(SystemError, GivesEachFiltersFailureItsOwnIoCode) {
  struct Case {
    os::Call call;
    int code;
    int ioCode;
  };
  const Case cases[] = {
      {os::Call::kWrite, EFBIG, io_code::kFileTooLarge},
      {os::Call::kWrite, EPIPE, io_code::kBrokenPipe},
      {os::Call::kWrite, ENOSPC, io_code::kDiskFull},
      {os::Call::kWrite, EINVAL, io_code::kWriteProtected},
      {os::Call::kWrite, EBADF, io_code::kWriteProtected},
      {os::Call::kOpen, ENXIO, io_code::kNotReady},
      {os::Call::kOpen, ENODEV, io_code::kNotReady},
      {os::Call::kRead, EINVAL, io_code::kReadFault},
      {os::Call::kWrite, EIO, io_code::kWriteFault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const int fallback = c.call == os::Call::kRead ? io_code::kReadFault : io_code::kWriteFault;
    EXPECT_EQ((os::SystemError{c.call, c.code}.IoCode(fallback)), c.ioCode);
  }
}

}  // namespace
}  // namespace listtrim
