// The save's guard on Windows. A console program gets no signals but events
// of its console: Ctrl+C, Ctrl+Break, and the console closed (also at logoff
// and shutdown). While a guard lives each one is only noted, as a signal is on
// Linux, and the save's reads and writes that wait are cancelled so that it
// stops at once; the guard's end then ends the program as the event would
// have (STATUS_CONTROL_C_EXIT). A closed console ends the program as soon as
// the handler returns, and Windows ends it anyway after five seconds: the
// handler waits for the guard's end first, so that the earlier file is back
// before then, but no longer than kCleanUpMilliseconds.
#include <windows.h>

#include <atomic>
#include <csignal>
#include <mutex>

#include "core/os/save_signals.h"
#include "core/os/windows/console_events.h"

namespace listtrim {
namespace {

std::atomic<int> caught{0};

std::mutex guardMutex;
int guards = 0;

// The thread that saves, whose waiting reads and writes an event cancels.
HANDLE saver = nullptr;
// Set when the outermost guard has cleaned up.
HANDLE guardEnded = nullptr;

// The signal each event stands for. Windows has no SIGHUP: a closed console
// counts as SIGTERM.
int SignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
      return SIGBREAK;
    default:
      return SIGTERM;
  }
}

BOOL WINAPI NoteEvent(DWORD event) { return NoteConsoleEvent(event) ? TRUE : FALSE; }

}  // namespace

bool NoteConsoleEvent(unsigned long event) {
  HANDLE ended = nullptr;
  {
    const std::lock_guard<std::mutex> lock(guardMutex);
    // The save has ended in between: the next handler, the system's own,
    // ends the program.
    if (guards == 0) return false;
    int expected = 0;
    caught.compare_exchange_strong(expected, SignalOf(event));
    static_cast<void>(::CancelSynchronousIo(saver));
    ended = guardEnded;
  }
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the program when this returns; the guard ends it itself
    // once the save is cleaned up, which takes a moment unless a call waits
    // where it cannot be cancelled (a network drive gone, say).
    ::WaitForSingleObject(ended, kCleanUpMilliseconds);
  }
  return true;
}

int SaveSignalCaught() { return caught.load(); }

void EndBySaveSignal() {
  if (caught.load() != 0) {
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  }
}

SaveSignalGuard::SaveSignalGuard() {
  const std::lock_guard<std::mutex> lock(guardMutex);
  if (guards++ > 0) return;
  caught.store(0);
  if (guardEnded == nullptr) guardEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::ResetEvent(guardEnded);
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &saver, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  ::SetConsoleCtrlHandler(&NoteEvent, TRUE);
}

SaveSignalGuard::~SaveSignalGuard() {
  const std::lock_guard<std::mutex> lock(guardMutex);
  if (--guards > 0) return;
  const int signal = caught.exchange(0);
  if (signal != 0) {
    // The save is cleaned up; now the program ends as the event asked.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  }
  ::SetConsoleCtrlHandler(&NoteEvent, FALSE);
  ::CloseHandle(saver);
  saver = nullptr;
  ::SetEvent(guardEnded);
}

}  // namespace listtrim
