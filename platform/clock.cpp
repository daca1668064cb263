/*
 * Implements the system clock on the monotonic counter and Qt's wall time, and keeps the
 * process-wide clock that clock() returns and setClock swaps, plus one flag that cuts every system
 * pause short.
 */
#include "clock.h"

#include <QCoreApplication>
#include <QThread>

#include <time.h>

#include <algorithm>

namespace platform {
namespace {
SystemClock g_system;
Clock* g_clock = &g_system;
}  // namespace

uint32_t SystemClock::tickMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

QDateTime SystemClock::now() { return QDateTime::currentDateTime(); }

namespace {
bool g_interrupted = false;
}  // namespace

void interruptPauses(bool on) { g_interrupted = on; }
bool pausesInterrupted() { return g_interrupted; }

void SystemClock::pause(uint32_t ms) {
  const uint32_t start = tickMs();
  for (;;) {
    if (g_interrupted) break;
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Unsigned subtraction keeps the elapsed time right even when the 32-bit tick wraps during the
    // pause.
    const uint32_t elapsed = tickMs() - start;
    if (elapsed >= ms) break;
    QThread::msleep(std::min<uint32_t>(ms - elapsed, 2));
  }
}

Clock& clock() { return *g_clock; }
void setClock(Clock* c) { g_clock = c ? c : &g_system; }

}  // namespace platform
