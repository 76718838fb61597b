// Threads on Windows: the C++ library's, on the system's cores.
#include <utility>

#include "core/os/windows/calls.h"

namespace listtrim::os::side {

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

unsigned Cores() { return std::thread::hardware_concurrency(); }

}  // namespace listtrim::os::side
