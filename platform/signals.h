#pragma once
#include <functional>

namespace platform {

// SIGTERM, SIGINT and SIGHUP call `handler` from the event loop instead of killing the
// process, so that a kill or a logout ends the program orderly.
void onTerminationSignal(std::function<void()> handler);

}  // namespace platform
