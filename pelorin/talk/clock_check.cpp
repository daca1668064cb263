/*
 * Keeps one static ClockState and advances it from the platform clock. StartClock seeds it;
 * ClockCheck runs every tick but acts only when the second has changed, passing minute changes to
 * onMinuteChanged. Time signals, the day's talks and the biorhythm go out as local SSTP scripts
 * under the clock's sender. The pre-hour call and the boot greeting go into the script queue as
 * the viewer's own talk. Settings are read again on every new second, so a changed option takes
 * effect by the next check.
 */
#include "clock_check.h"

#include <QDateTime>

#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/state/script_queue.h"
#include "pelorin/state/settings.h"
#include "pelorin/talk/biorhythm.h"
#include "pelorin/talk/holidays.h"
#include "pelorin/talk/shiori.h"
#include "platform/clock.h"

namespace mdlClockCheck {
namespace {

ClockState& clockState() {
  static ClockState s;
  return s;
}

QString ownTarget() { return QString::fromUtf16(mdlSSTP::kOwnTalkTarget); }
QString sender() { return QString::fromUtf16(kClockSender); }

void sendLocalScript(const QString& script, const QString& from) { mdlSSTP::SendLocalScript(script, from, ownTarget()); }

void onMinuteChanged(ClockState& s, const mdlSettings::SettingsRecord& settings, int hour, int minute, ClockEvents& events) {
  // UptimeMinutes stops at kUptimeLimit. The first minute change after StartClock's -1 makes it 0.
  if (s.UptimeMinutes < kUptimeLimit) ++s.UptimeMinutes;
  s.LastMinute = static_cast<int16_t>(minute);
  events.newMinute = minute;

  // The call uses CurrentHour before it is updated, which at minute 55 is the hour that is ending.
  // The uptime test keeps the first minutes after start-up quiet.
  if (settings.TalkCall5min && minute == 55 && s.UptimeMinutes > 2)
    mdlSSTP::scriptQueue().PushOwnTalk(mdlShiori::PreHourTalk(s.CurrentHour));

  if (hour != s.CurrentHour) {
    s.CurrentHour = static_cast<int16_t>(hour);
    if (settings.TalkOnTime && s.UptimeMinutes > 2) sendLocalScript(mdlShiori::HourTalk(s.CurrentHour), sender());
    // At midnight both flags are set, so the birthday and holiday talks and the biorhythm run
    // again for the new date.
    if (hour == 0) s.DayTasksDue = s.BiorhythmDue = true;
    events.newHour = true;
  }
}

void runDayTasks(const mdlSettings::SettingsRecord& settings, const QDate& today) {
  const QString birthday = mdlHolyday::BirthdayTalk(today, settings.UserBirthday);
  if (!birthday.isEmpty()) sendLocalScript(birthday, sender());
  const QString day = mdlHolyday::TodayTalk(today);
  if (!day.isEmpty()) sendLocalScript(day, sender());
}

}  // namespace

ClockState& State() { return clockState(); }

// A save more hours ago than the current hour was made before today's midnight. For example, 7
// hours ago at hour 2 is due, while 3 hours ago at hour 5 is not. More than five hours is due at
// any hour.
bool DueAtStart(int32_t hoursSinceSave, int16_t hour) { return hoursSinceSave > hour || hoursSinceSave > 5; }

void StartClock(int32_t hoursSinceSave) {
  ClockState& s = clockState();
  const QTime now = platform::clock().now().time();
  s.CurrentHour = static_cast<int16_t>(now.hour());
  // The minute and second of start-up are no change, so the uptime reaches 0 only at the next
  // full minute.
  s.LastMinute = static_cast<int16_t>(now.minute());
  s.LastSecond = static_cast<int16_t>(now.second());
  s.UptimeMinutes = -1;
  s.DayTasksDue = s.BiorhythmDue = DueAtStart(hoursSinceSave, s.CurrentHour);
}

void QueueBootTalk(int32_t hoursSinceSave) {
  if (hoursSinceSave < 0) {
    sendLocalScript(mdlShiori::FirstBootTalk(), QString());
    return;
  }
  mdlSSTP::scriptQueue().PushOwnTalk(mdlShiori::BootTalk(clockState().CurrentHour, hoursSinceSave));
}

ClockEvents ClockCheck() {
  ClockEvents events;
  ClockState& s = clockState();
  const QDateTime now = platform::clock().now();
  const QTime time = now.time();
  const int second = time.second();
  // A repeated second returns an empty result, so how often ticks arrive does not change how often
  // talks are queued.
  if (second == s.LastSecond) return events;
  s.LastSecond = static_cast<int16_t>(second);

  const mdlSettings::SettingsRecord settings = mdlSettings::GetSettings();
  if (time.minute() != s.LastMinute) onMinuteChanged(s, settings, time.hour(), time.minute(), events);

  // The day's talks run at the first new second after the flag is set, including minute 0 just
  // after midnight.
  if (s.DayTasksDue) {
    runDayTasks(settings, now.date());
    s.DayTasksDue = false;
  }
  // Never in the first minute after start-up, nor at minute 0 where the date has just turned.
  if (s.BiorhythmDue && s.UptimeMinutes > 0 && s.LastMinute != 0) {
    if (settings.TalkBiorhythm) sendLocalScript(mdlBiorhythm::BiorhythmTalk(settings.UserBirthday), sender());
    // The flag is cleared even when the biorhythm option is off, so switching it on later waits
    // for the next midnight or start-up.
    s.BiorhythmDue = false;
  }
  return events;
}

QString ClosingTalkNow(int32_t playCount) {
  const ClockState& s = clockState();
  return mdlShiori::ClosingTalk(s.CurrentHour, s.UptimeMinutes, playCount);
}

void ResetClock() { clockState() = ClockState{}; }

}  // namespace mdlClockCheck
