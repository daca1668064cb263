/*
 * Handles SIGTERM, SIGINT and SIGHUP in one of two ways: an immediate _exit, or a socket pair
 * whose write in the signal handler wakes the Qt event loop, where the stored handler runs.
 */
#include "signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {
int g_pipe[2] = {-1, -1};
std::function<void()> g_handler;

void onSignal(int) {
  char c = 1;
  // Only write() is called here, as it is async-signal-safe; a byte that cannot be written is
  // lost, and a byte already pending still wakes the loop.
  [[maybe_unused]] ssize_t n = ::write(g_pipe[0], &c, 1);
}
}  // namespace

void exitOnTerminationSignal() {
  struct sigaction sa {};
  sa.sa_handler = [](int signal) { ::_exit(128 + signal); };
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
}

void onTerminationSignal(std::function<void()> handler) {
  g_handler = std::move(handler);
  // The socket pair, notifier and signal actions are set up once; later calls only replace the
  // handler.
  if (g_pipe[0] < 0) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
    auto* n = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read);
    QObject::connect(n, &QSocketNotifier::activated, [] {
      char buf[16];
      // Up to 16 pending bytes are drained at once, so signals that arrive together give one
      // handler call.
      [[maybe_unused]] ssize_t r = ::read(g_pipe[1], buf, sizeof buf);
      if (g_handler) g_handler();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  }
}

}  // namespace platform
