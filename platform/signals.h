#pragma once
#include <functional>

namespace platform {

// SIGTERM, SIGINT and SIGHUP call `handler` from the event loop instead of killing the
// process, so that a kill or a logout ends the program orderly.
void onTerminationSignal(std::function<void()> handler);

// For work without an event loop, whose files are all written whole: SIGTERM, SIGINT and SIGHUP
// end the process at once with the status 128 + the signal's number, as a shell reports it.
void exitOnTerminationSignal();

}  // namespace platform
