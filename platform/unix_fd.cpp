/*
 * Caches the process id and effective uid, refreshing them in forked children, and gives errno as
 * text.
 */
#include "unix_fd.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <pthread.h>

namespace platform {
namespace {

ProcessIds g_ids{0, 0};

void refresh() {
  g_ids.pid = ::getpid();
  g_ids.euid = ::geteuid();
}

struct Registration {
  Registration() {
    refresh();
    pthread_atfork(nullptr, nullptr, refresh);
  }
};

}  // namespace

const ProcessIds& processIds() {
  // The local static registers the fork hook once, on the first call.
  static Registration once;
  return g_ids;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace platform
