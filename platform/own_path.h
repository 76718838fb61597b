#pragma once

#include <string>

namespace listtrim {

// The file of this program, as the system knows it: a full name, in the
// core's encoding of names (UTF-8 on Windows); empty where the system cannot
// tell.
std::string OwnPath();

}  // namespace listtrim
