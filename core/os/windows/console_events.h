#pragma once

namespace listtrim {

// What the save's signal guard does with an event of the console
// (CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT,
// CTRL_SHUTDOWN_EVENT): false where no guard lives, for the system's own
// handler to end the program. The system calls it on a thread of its own
// while a guard lives; a test may call it too, for the events that no
// program can send.
bool NoteConsoleEvent(unsigned long event);

// How long the handler waits at most for the save to clean up, once the
// console is closed (or the user logs off, or the system shuts down), before
// it lets the system end the program: well within the five seconds that
// Windows waits for it.
inline constexpr unsigned long kCleanUpMilliseconds = 2500;

}  // namespace listtrim
