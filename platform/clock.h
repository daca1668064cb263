#pragma once
#include <QDateTime>
#include <cstdint>

namespace platform {

// Where programs take the time from, so that tests can drive it.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of CLOCK_MONOTONIC as a 32-bit value (wraps like the system tick counter).
  virtual uint32_t tickMs() = 0;
  virtual QDateTime now() = 0;
  // A blocking pause of the window thread that still lets pending window events run.
  virtual void pause(uint32_t ms) = 0;
};

class SystemClock final : public Clock {
 public:
  uint32_t tickMs() override;
  QDateTime now() override;
  void pause(uint32_t ms) override;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
 public:
  uint32_t tickMs() override { return tick; }
  QDateTime now() override { return time; }
  void advance(uint32_t ms) {
    tick += ms;
    time = time.addMSecs(ms);
  }
  // Pauses take no real time: the clock moves on and the total is kept for the tests.
  void pause(uint32_t ms) override {
    paused += ms;
    advance(ms);
  }
  uint32_t tick = 0;
  uint64_t paused = 0;
  QDateTime time = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
};

Clock& clock();
// Once the program ends, blocking pauses return at once: nothing they wait for will be drawn.
void interruptPauses(bool on);
bool pausesInterrupted();
// nullptr restores the system clock.
void setClock(Clock* c);

}  // namespace platform
