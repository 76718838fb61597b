#pragma once

// What each system's side (os/linux/, os/windows/) gives the shared part of
// os/, and what the shared part gives both sides. Only os/ includes this.

#include <cstdint>

#include "core/os/system_calls.h"

namespace listtrim::os {

// The side's own table, every entry filled.
const SystemCalls& SidesOwnCalls();

// Bits that no other program guesses easily: the system's random bits.
std::uint64_t UnguessableBits();

// The atExit entry of both sides: the C library's own.
void RunAtExit(void (*handler)());

}  // namespace listtrim::os
