/*
 * Drives mdlClockCheck with a manual clock in quarter-second ticks and records what it queues,
 * which minute changes it reports and each change of the hour, which is when the settings get
 * written. SetUp puts in test settings, a random source that always returns 0.0 and the manual
 * clock, then resets the clock and SSTP state; TearDown undoes each of these, so no test's state
 * reaches the next. startAt sets the clock time before StartClock, so the starting hour is read
 * from it. After each tick, queued talks are drained through queue_testing::takeQueued and stamped
 * with the clock time, so tests can check when each talk went out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pelorin/playback/playback.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/state/settings.h"
#include "pelorin/talk/clock_check.h"
#include "pelorin/talk/holidays.h"
#include "pelorin/talk/shiori.h"
#include "platform/clock.h"
#include "queue_test_support.h"

namespace {

// Wraps a UTF-16 literal; used for the expected raw-string scripts.
QString u(const char16_t* s) { return QString::fromUtf16(s); }

// One queued talk as the test sees it; ghost holds the queue entry's target.
struct Sent {
  bool own;  // pushed as the viewer's own talk, else sent as a local request
  QString script;
  QString sender;
  QString ghost;
  QDateTime at;
};

class ClockCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = mdlSettings::GetSettings();
    settings = saved;
    // Only the time signal is on by default; each test switches on what it needs and calls
    // apply().
    settings.TalkOnTime = true;
    settings.TalkCall5min = false;
    settings.TalkBiorhythm = false;
    settings.AutoRefreshFMO = false;
    // A fixed birthday keeps the birthday and biorhythm talks the same from run to run.
    settings.UserBirthday = QDate(1990, 1, 1);
    mdlSettings::ApplySettings(settings);
    platform::setClock(&clock);
    // A random source fixed at 0.0 makes every random talk choice repeatable.
    mdlShiori::SetRandomSource([] { return 0.0; });
    // Clears the uptime count and due flags that an earlier test left behind.
    mdlClockCheck::ResetClock();
    mdlSSTP::ResetSstpState();
  }
  void TearDown() override {
    mdlClockCheck::ResetClock();
    mdlSSTP::ResetSstpState();
    mdlShiori::SetRandomSource({});
    // Talk mode 0 undoes the mode that BootTalks switches to.
    mdlShiori::SetTalkmode(0);
    platform::setClock(nullptr);
    mdlSettings::ApplySettings(saved);
  }
  void apply() { mdlSettings::ApplySettings(settings); }
  // StartClock uses hoursSinceSave together with the current hour to decide whether the day tasks
  // are due at start-up.
  void startAt(const QDateTime& t, int32_t hoursSinceSave = 0) {
    clock.time = t;
    mdlClockCheck::StartClock(hoursSinceSave);
  }
  // The main timer's ticks: several checks per second, as at 40 ms.
  void runFor(int seconds) {
    // Each second is four ticks of 250 ms, and each tick calls ClockCheck once, so a minute change
    // is seen on the first tick after it.
    for (int i = 0; i < seconds * 4; ++i) {
      clock.advance(250);
      const mdlClockCheck::ClockEvents events = mdlClockCheck::ClockCheck();
      // newMinute carries the new minute value; newHour marks a change of the hour, which is
      // logged as a save at the current time.
      if (events.newMinute) minutes.push_back(*events.newMinute);
      if (events.newHour) saves.push_back(clock.time);
      collect();
    }
  }
  // What the clock queued since the last look, stamped with the time now.
  void collect() {
    for (const queue_testing::Queued& q : queue_testing::takeQueued())
      sent.push_back({q.own, q.script, q.sender, q.target, clock.time});
  }
  // secsTo counts whole seconds; a target in the past gives a negative count, and then no tick
  // runs.
  void runUntil(const QDateTime& t) { runFor(static_cast<int>(clock.time.secsTo(t))); }

  mdlSettings::SettingsRecord saved;
  mdlSettings::SettingsRecord settings;
  platform::ManualClock clock;
  std::vector<Sent> sent;
  std::vector<int> minutes;
  std::vector<QDateTime> saves;
};

const QString kGhost = QString::fromUtf16(u"ＰＬたん,うにゅうモドキ");

}  // namespace

// From the table, day tasks are due when at least 6 hours have passed since the save, or when more
// hours have passed than the current hour, meaning the save was on an earlier day; -1 and 0 are
// never due. For example, 4 hours at 3:30 is due, but 3 hours at 3:30 is not. The biorhythm flag
// follows the same rule, and uptime starts at -1.
TEST_F(ClockCheckTest, DayTasksDueAtStartUp) {
  struct Case {
    int32_t hoursSinceSave;
    int16_t hour;
    bool due;
  } cases[] = {
      {-1, 10, false}, {0, 0, false}, {3, 10, false}, {5, 10, false}, {6, 10, true},
      {11, 10, true},  {4, 3, true},  {3, 3, false},  {5, 5, false},  {24, 23, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mdlClockCheck::DueAtStart(c.hoursSinceSave, c.hour), c.due) << c.hoursSinceSave << " " << c.hour;
    startAt(QDateTime(QDate(2026, 6, 15), QTime(c.hour, 30)), c.hoursSinceSave);
    EXPECT_EQ(mdlClockCheck::State().DayTasksDue, c.due);
    EXPECT_EQ(mdlClockCheck::State().BiorhythmDue, c.due);
    EXPECT_EQ(mdlClockCheck::State().CurrentHour, c.hour);
    EXPECT_EQ(mdlClockCheck::State().UptimeMinutes, -1);
  }
}

// UptimeMinutes starts at -1 and goes up by one on each change of the minute, so the first change
// gives 0; a second check within the same second changes nothing. Once the count reaches
// kUptimeLimit it stays there.
TEST_F(ClockCheckTest, UptimeCountsChangesOfTheMinute) {
  startAt(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 59)));
  mdlClockCheck::ClockCheck();  // the same second again
  EXPECT_EQ(mdlClockCheck::State().UptimeMinutes, -1);
  runFor(1);
  EXPECT_EQ(mdlClockCheck::State().UptimeMinutes, 0);
  EXPECT_EQ(mdlClockCheck::State().LastMinute, 31);
  runFor(59);
  EXPECT_EQ(mdlClockCheck::State().UptimeMinutes, 0);
  runFor(1);
  EXPECT_EQ(mdlClockCheck::State().UptimeMinutes, 1);

  mdlClockCheck::State().UptimeMinutes = mdlClockCheck::kUptimeLimit;
  runFor(60);
  EXPECT_EQ(mdlClockCheck::State().UptimeMinutes, mdlClockCheck::kUptimeLimit);
}

// From 11:58, the change to 12:00 is only the second change of the minute, so that hour passes
// without a signal. The first signal goes out at 13:00 as a local request, with %hour left in the
// script.
TEST_F(ClockCheckTest, FirstTimeSignalWaitsForThreeChangesOfTheMinute) {
  startAt(QDateTime(QDate(2026, 6, 15), QTime(11, 58)));
  runUntil(QDateTime(QDate(2026, 6, 15), QTime(13, 0, 30)));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].own);
  EXPECT_EQ(sent[0].script, u(uR"(\t\h\s[6]%hour時をお知らせします。\e)"));
  EXPECT_EQ(sent[0].sender, QStringLiteral("Pelorin"));
  EXPECT_EQ(sent[0].ghost, kGhost);
  EXPECT_EQ(sent[0].at.time(), QTime(13, 0));
  // The settings are written on every change of the hour, signal or not.
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].time(), QTime(12, 0));
  EXPECT_EQ(saves[1].time(), QTime(13, 0));
  EXPECT_EQ(mdlClockCheck::State().CurrentHour, 13);
}

// With TalkOnTime off nothing is queued, but the change to 11:00 is still reported, once.
TEST_F(ClockCheckTest, NoTimeSignalWhenSwitchedOff) {
  settings.TalkOnTime = false;
  apply();
  startAt(QDateTime(QDate(2026, 6, 15), QTime(10, 50)));
  runUntil(QDateTime(QDate(2026, 6, 15), QTime(11, 1)));
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(saves.size(), 1u);
}

// The time signal is off, so the five-minute call is the only talk that can be queued; it goes out
// as the viewer's own talk and names the coming hour.
TEST_F(ClockCheckTest, CallFiveMinutesBeforeTheHour) {
  struct Case {
    bool on;
    QTime start;
    bool called;
  } cases[] = {
      {true, QTime(10, 50, 30), true},
      {false, QTime(10, 50, 30), false},
      {true, QTime(10, 53, 30), false},  // only the second change of the minute at 10:55
  };
  for (const auto& c : cases) {
    // All cases run inside one test, so sent is cleared before each restart of the clock.
    sent.clear();
    settings.TalkCall5min = c.on;
    settings.TalkOnTime = false;
    apply();
    startAt(QDateTime(QDate(2026, 6, 15), c.start));
    runUntil(QDateTime(QDate(2026, 6, 15), QTime(10, 57)));
    ASSERT_EQ(sent.size(), c.called ? 1u : 0u) << c.start.toString().toStdString();
    if (!c.called) continue;
    EXPECT_TRUE(sent[0].own);
    EXPECT_EQ(sent[0].script, u(uR"(\t\h\s[0]\C１１時、５分前\Cをお知らせします。\e)"));
    EXPECT_EQ(sent[0].at.time(), QTime(10, 55));
  }
}

// The run crosses midnight with the biorhythm on and a birthday on the new date. At 0:00 the date
// signal, the birthday talk and the day's talk go out in that order, all as local requests from
// Pelorin to kGhost.
TEST_F(ClockCheckTest, MidnightSignalThenTheDaysTalksThenTheBiorhythm) {
  settings.TalkBiorhythm = true;
  settings.UserBirthday = QDate(1990, 9, 22);
  apply();
  // 22 September 2026 is a holiday in between and the user's birthday.
  startAt(QDateTime(QDate(2026, 9, 21), QTime(23, 40)), 0);
  runUntil(QDateTime(QDate(2026, 9, 22), QTime(0, 2)));
  ASSERT_EQ(sent.size(), 4u);
  for (const Sent& s : sent) {
    EXPECT_FALSE(s.own);
    EXPECT_EQ(s.sender, QStringLiteral("Pelorin"));
    EXPECT_EQ(s.ghost, kGhost);
  }
  const QDateTime midnight(QDate(2026, 9, 22), QTime(0, 0));
  EXPECT_EQ(sent[0].script, u(uR"(\t\h\s[6]日付が変わりました。\w4\w8\n\n\s[0]%month月%day日\w8です。\e)"));
  EXPECT_EQ(sent[1].script, mdlHolyday::BirthdayTalk(QDate(2026, 9, 22), QDate(1990, 9, 22)));
  EXPECT_EQ(sent[2].script, mdlHolyday::TodayTalk(QDate(2026, 9, 22)));
  EXPECT_TRUE(sent[2].script.contains(u(u"国民の休日")));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sent[i].at, midnight) << i;
  // Not at minute 0, where the date has just turned.
  EXPECT_EQ(sent[3].at, QDateTime(QDate(2026, 9, 22), QTime(0, 1)));
  EXPECT_TRUE(sent[3].script.contains(u(u"のバイオリズムです")));
  EXPECT_FALSE(mdlClockCheck::State().DayTasksDue);
  EXPECT_FALSE(mdlClockCheck::State().BiorhythmDue);
  // Only the change to hour 0 falls inside the run, so there is one save.
  EXPECT_EQ(saves.size(), 1u);
}

// Twelve hours after the save the day tasks are due at once, so the day's talk goes out on the
// first tick. The biorhythm waits for the 10:32 change, which brings uptime to 1, and is not sent
// at 10:31, where uptime is 0.
TEST_F(ClockCheckTest, DayTasksAtStartUpComeAtOnceAndTheBiorhythmAfterTheFirstMinute) {
  struct Case {
    bool biorhythm;
    size_t talks;
  } cases[] = {{true, 2}, {false, 1}};
  for (const auto& c : cases) {
    sent.clear();
    settings.TalkBiorhythm = c.biorhythm;
    settings.UserBirthday = QDate(1990, 6, 1);
    apply();
    startAt(QDateTime(QDate(2024, 1, 1), QTime(10, 30, 10)), 12);
    runFor(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].script, mdlHolyday::TodayTalk(QDate(2024, 1, 1)));
    runUntil(QDateTime(QDate(2024, 1, 1), QTime(10, 31, 30)));  // uptime 0
    EXPECT_EQ(sent.size(), 1u);
    runUntil(QDateTime(QDate(2024, 1, 1), QTime(10, 33)));
    ASSERT_EQ(sent.size(), c.talks);
    if (c.biorhythm) {
      EXPECT_EQ(sent[1].at.time(), QTime(10, 32));
    }
    EXPECT_FALSE(mdlClockCheck::State().BiorhythmDue);
  }
}

// Thirty hours since the save makes the day tasks due, but an ordinary date has no talk to send;
// the flag is cleared anyway.
TEST_F(ClockCheckTest, NoDayTalksOnAnOrdinaryDay) {
  startAt(QDateTime(QDate(2026, 6, 15), QTime(10, 0)), 30);
  runFor(5);
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(mdlClockCheck::State().DayTasksDue);
}

// The minute values come from newMinute and include the wrap from 59 to 0.
TEST_F(ClockCheckTest, EveryMinuteChangeReachesTheFmoPublisher) {
  startAt(QDateTime(QDate(2026, 6, 15), QTime(9, 58, 30)));
  runUntil(QDateTime(QDate(2026, 6, 15), QTime(10, 2, 30)));
  EXPECT_EQ(minutes, (std::vector<int>{59, 0, 1, 2}));
}

// QueueBootTalk(-1) queues the first-boot talk as a local request with an empty sender. With 0 and
// talk mode 1, a restart talk is pushed as the viewer's own talk instead.
TEST_F(ClockCheckTest, BootTalks) {
  startAt(QDateTime(QDate(2026, 6, 15), QTime(10, 0)), -1);
  mdlClockCheck::QueueBootTalk(-1);
  collect();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].own);
  EXPECT_EQ(sent[0].script, mdlShiori::FirstBootTalk());
  EXPECT_EQ(sent[0].sender, QString());
  EXPECT_EQ(sent[0].ghost, kGhost);

  sent.clear();
  mdlShiori::SetTalkmode(1);
  startAt(QDateTime(QDate(2026, 6, 15), QTime(10, 0)), 0);
  mdlClockCheck::QueueBootTalk(0);
  collect();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].own);
  EXPECT_EQ(sent[0].script, u(uR"(\t\u\s[10]\h\s[6]再起動完了です。\e)"));
}

// ClosingTalkNow reads uptime from the clock state. At start, with uptime -1, it gives the
// short-run talk. From 10:00:30 to 10:46:00 there are 46 minute changes, counting up from -1 to
// 45, and the talk then names 45.
TEST_F(ClockCheckTest, ClosingTalkTakesTheClocksHourAndUptime) {
  startAt(QDateTime(QDate(2026, 6, 15), QTime(10, 0, 30)));
  EXPECT_TRUE(mdlClockCheck::ClosingTalkNow(mdlPlayback::PlaybackRecord().PlayCount).contains(u(u"間違って起動しましたか")));
  runUntil(QDateTime(QDate(2026, 6, 15), QTime(10, 46, 0)));
  EXPECT_EQ(mdlClockCheck::State().UptimeMinutes, 45);
  EXPECT_TRUE(mdlClockCheck::ClosingTalkNow(mdlPlayback::PlaybackRecord().PlayCount).contains(QStringLiteral("\\C 45")));
}
