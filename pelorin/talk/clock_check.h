#pragma once
// The main window's clock: once a second it looks whether a minute or an hour has passed and
// queues what is due then (time signals, the call before the hour, the day's talks, the
// biorhythm); the window hears of each new minute and hour.
#include <QString>
#include <cstdint>
#include <optional>

namespace mdlClockCheck {

struct ClockState {
  int16_t CurrentHour = 0;
  int16_t LastMinute = -1;
  int16_t LastSecond = -1;
  // Changes of the minute seen since start-up; -1 before the first.
  int32_t UptimeMinutes = -1;
  bool DayTasksDue = false;
  bool BiorhythmDue = false;
};

inline constexpr int32_t kUptimeLimit = 10000;
inline constexpr char16_t kClockSender[] = u"Pelorin";

// What a check saw besides the talks it queued: the minute it found changed (the FMO publisher
// decides whether a refresh is due) and a change of the hour (the settings are written then).
struct ClockEvents {
  std::optional<int> newMinute;
  bool newHour = false;
};

ClockState& State();

// Whether the day's talks are due at start-up.
bool DueAtStart(int32_t hoursSinceSave, int16_t hour);
// Start-up: the hour and minute of now, no uptime yet, the day's talks due when the settings
// were last saved before today or more than five hours ago.
void StartClock(int32_t hoursSinceSave);
// After the endpoint is open: the self-introduction at the very first start (as a request),
// the greeting otherwise (as the viewer's own talk).
void QueueBootTalk(int32_t hoursSinceSave);

// At the end of every main tick.
ClockEvents ClockCheck();

// The farewell for the current hour and uptime.
QString ClosingTalkNow(int32_t playCount);

// The state as before start-up (tests).
void ResetClock();

}  // namespace mdlClockCheck
