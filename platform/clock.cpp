#include "clock.h"

#include <time.h>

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

Clock& clock() { return *g_clock; }
void setClock(Clock* c) { g_clock = c ? c : &g_system; }

}  // namespace platform
