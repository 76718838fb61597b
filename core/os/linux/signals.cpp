#include <pthread.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <mutex>

#include "core/os/save_signals.h"

namespace listtrim {
namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> caught{0};

// Guards may nest, for saves on several threads at once: the outermost one
// installs and restores.
std::mutex guardMutex;
int guards = 0;
std::array<struct sigaction, kEndingSignals.size()> earlier{};
struct sigaction earlierFileSize {};

// The thread that saves. A signal the kernel gives to another thread (the
// window's toolkit runs some) is passed on to it, so that a call it waits in
// returns at once.
pthread_t saver{};
std::atomic<bool> saverKnown{false};

extern "C" void NoteSignal(int signal) {
  caught.store(signal);
  if (saverKnown.load() && ::pthread_equal(::pthread_self(), saver) == 0) {
    static_cast<void>(::pthread_kill(saver, signal));
  }
}

// The program ends as `signal` would have ended it.
void RaiseByDefault(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  static_cast<void>(::raise(signal));
}

}  // namespace

int SaveSignalCaught() { return caught.load(); }

void EndBySaveSignal() {
  if (const int signal = caught.load(); signal != 0) RaiseByDefault(signal);
}

SaveSignalGuard::SaveSignalGuard() {
  const std::lock_guard<std::mutex> lock(guardMutex);
  if (guards++ > 0) return;
  caught.store(0);
  saver = ::pthread_self();
  saverKnown.store(true);
  struct sigaction note {};
  note.sa_handler = &NoteSignal;
  sigemptyset(&note.sa_mask);
  // No SA_RESTART: a write that waits returns EINTR and the save looks at
  // the flag at once.
  note.sa_flags = 0;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], nullptr, &earlier[i]);
    // A signal the caller ignores (nohup) stays ignored.
    if (earlier[i].sa_handler != SIG_IGN) ::sigaction(kEndingSignals[i], &note, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &earlierFileSize);
}

SaveSignalGuard::~SaveSignalGuard() {
  const std::lock_guard<std::mutex> lock(guardMutex);
  if (--guards > 0) return;
  saverKnown.store(false);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], &earlier[i], nullptr);
  }
  ::sigaction(SIGXFSZ, &earlierFileSize, nullptr);
  const int signal = caught.exchange(0);
  // The save is cleaned up; now the program ends as the signal asked.
  if (signal != 0) RaiseByDefault(signal);
}

}  // namespace listtrim
