#include <gtest/gtest.h>

#include "pelorin/talk/biorhythm.h"
#include "platform/clock.h"

using mdlBiorhythm::BiorhythmTalk;
using mdlBiorhythm::BiorhythmValue;
using mdlBiorhythm::TrendArrow;

TEST(Biorhythm, Values) {
  struct Case {
    int16_t period;
    int32_t days;
    int16_t hours;
    int want;
  } cases[] = {
      {23, 0, 0, 500},    {28, 0, 0, 500},   {33, 0, 0, 500},  // the birthday at noon: the zero line
      {23, 0, 138, 999},  // a quarter cycle: the short constant stays just below the peak
      {23, 0, 414, 0},    // three quarters: the bottom
      {23, 23, 0, 500},   // a whole cycle later
      {23, -1, 0, 365},   // before birth the remainder keeps its sign
      {0, 5, 0, -1},      {1400, 5, 0, -1},  // hour arithmetic outside 16 bits
  };
  for (const auto& c : cases) EXPECT_EQ(BiorhythmValue(c.period, c.days, c.hours), c.want) << c.period << " " << c.days << " " << c.hours;
  for (int32_t d = -400; d <= 400; d += 7)
    for (int16_t h = -13; h <= 12; ++h)
      for (const auto& cycle : mdlBiorhythm::kCycles) {
        const int v = BiorhythmValue(cycle.period, d, h);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 1000);
      }
}

TEST(Biorhythm, TrendArrows) {
  struct Case {
    int diff;
    const char16_t* want;
  } cases[] = {{51, u"↑"}, {50, u"→"}, {0, u"→"}, {-50, u"→"}, {-51, u"↓"}};
  for (const auto& c : cases) EXPECT_EQ(TrendArrow(c.diff), QString::fromUtf16(c.want)) << c.diff;
}

class BiorhythmTalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.time = QDateTime(QDate(2026, 12, 13), QTime(12, 30));
    platform::setClock(&clock);
  }
  void TearDown() override { platform::setClock(nullptr); }
  platform::ManualClock clock;
};

TEST_F(BiorhythmTalkTest, OnTheBirthdayEveryCycleIsCritical) {
  const QString talk = BiorhythmTalk(QDate(2026, 12, 13));
  EXPECT_TRUE(talk.startsWith(QStringLiteral(u"\\t\\h\\s[6]%month月%day日のバイオリズムです。\\w4\\w8\\n\\n\\s[0]%usernameの誕生日は\\C１２\\C月\\C１３\\C日、")));
  EXPECT_TRUE(talk.contains(QStringLiteral(u"生まれてから\\w4\\C0\\C日経過していますから")));
  EXPECT_TRUE(talk.contains(QStringLiteral(u"\\R[2026/12/13]\\w8\\w8\\uこういう感じやね。")));
  // At 12 o'clock of the birthday every value is on the zero line and rising.
  EXPECT_TRUE(talk.contains(QStringLiteral(u"\\n 身体：\\C\\B 500\\C / 1000\\B　（\\C↑\\C）\\w8\\n 感情：\\C\\B 500")));
  EXPECT_TRUE(talk.endsWith(QStringLiteral(u"\\h\\s[3]今日は、身体、感情、知性の要注意日です。\\w4\\w8\\n‥‥以上、\\w4バイオリズムでした。\\e")));
}

TEST_F(BiorhythmTalkTest, NoCriticalCycle) {
  const QString talk = BiorhythmTalk(QDate(2026, 12, 7));  // six days: every cycle well above the line
  EXPECT_TRUE(talk.contains(QStringLiteral(u"\\C6\\C日経過")));
  EXPECT_TRUE(talk.endsWith(QStringLiteral(u"\\w8\\w8\\h‥‥\\w4以上です。\\w4\\w8\\n\\s[5]参考になりましたか？\\e")));
}

TEST_F(BiorhythmTalkTest, BirthdayInTheFutureCountsBackwards) {
  const QString talk = BiorhythmTalk(QDate(2026, 12, 16));
  EXPECT_TRUE(talk.contains(QStringLiteral(u"\\C-3\\C日経過")));
  EXPECT_TRUE(talk.endsWith(QStringLiteral(u"\\e")));
}
