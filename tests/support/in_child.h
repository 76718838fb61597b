#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace listtrim::testing_support {

// Runs `work` in a child process and returns the text it gave back: for what
// only a process of its own may do, such as dropping root's rights or being
// ended by a signal. "signal N" when a signal ended the child, "child failed"
// when it could not run `work` to its end (it returns false from `prepare`,
// say), "no pipe" when no child could be started.
template <typename Prepare, typename Work>
std::string TextFromChild(Prepare prepare, Work work) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    if (!prepare()) ::_exit(1);
    const std::string text = work();
    const bool written = ::write(pipe[1], text.data(), text.size()) == ssize_t(text.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed";
}

template <typename Work>
std::string TextFromChild(Work work) {
  return TextFromChild([] { return true; }, work);
}

}  // namespace listtrim::testing_support
