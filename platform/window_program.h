#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace listtrim {

// The environment variable in which the program the user started, when it
// hands its call on to the window program, names its own path: the window
// program takes its title and name from it.
inline constexpr const char* kEntryVariable = "LISTTRIM_ENTRY";

// Hands this program's call to the window program: the first of `places`,
// names relative to this program's folder, that starts, with this program's
// arguments and its path in kEntryVariable. Returns the window program's
// exit status once it has ended; nothing when none could start. On Linux
// the window program takes this process's place with `argv`, so that this
// returns only when none could; on Windows it runs as a process of its own
// with the command line exactly as this one got it, and this one waits for
// it.
std::optional<int> RunWindowProgram(std::initializer_list<const char*> places, char** argv);

// One try of RunWindowProgram(), at the full name `program`, with `self` in
// kEntryVariable: each system's own (window_program_<system>.cpp).
std::optional<int> StartWindowProgram(const std::string& program, const std::string& self,
                                      char** argv);

}  // namespace listtrim
