#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "pelorin/talk/biorhythm.h"
#include "platform/clock.h"
#include "shared/fonts.h"
#include "shared/picture_box.h"
#include "test_support.h"

using mdlBiorhythm::BiorhythmTalk;
using mdlBiorhythm::BiorhythmValue;
using mdlBiorhythm::DrawBiorhythmGraph;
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

class BiorhythmGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    registerFontSubstitutions();
    clock.time = QDateTime(QDate(2026, 12, 13), QTime(12, 30));
    platform::setClock(&clock);
  }
  void TearDown() override { platform::setClock(nullptr); }

  // An area like a balloon: gothic text in black on white.
  static std::unique_ptr<PictureBox> balloon(int w, int h) {
    auto area = std::make_unique<PictureBox>();
    area->resize(w, h);
    area->show();  // a hidden widget takes its new size only when shown
    QFont f(QString::fromUtf16(kGothicFont));
    f.setPointSizeF(9.5);
    area->setDrawFont(f);
    area->setForeColor(QColor(10, 20, 30));
    return area;
  }

  platform::ManualClock clock;
};

namespace {

const QColor kRed(255, 0, 0), kGreen(0, 200, 0), kBlue(0, 0, 255), kGrid(222, 222, 222), kBlack(0, 0, 0);

int countColor(const QImage& img, const QRect& r, const QColor& c) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixelColor(x, y) == c) ++n;
  return n;
}

// Smoothed text blends its colour with the white ground: count pixels of the colour's hue.
int countTinted(const QImage& img, const QRect& r, const QColor& c) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor p = img.pixelColor(x, y);
      if (c.hue() < 0 ? p.hue() < 0 && p.value() <= 200 && p.value() >= c.value() : p.hue() == c.hue() && p.saturation() > 100) ++n;
    }
  return n;
}

}  // namespace

TEST_F(BiorhythmGraph, PausesAddUpAndAreaIsRestored) {
  auto area = balloon(230, 60);
  const QFont font = area->drawFont();
  DrawBiorhythmGraph(*area, QDate(1990, 4, 1), clock.time.date());
  EXPECT_EQ(clock.paused, 500u + 80u * 10u + 250u);
  EXPECT_EQ(area->drawFont(), font);
  EXPECT_EQ(area->drawFont().pointSizeF(), 9.5);
  EXPECT_EQ(area->foreColor(), QColor(10, 20, 30));
}

TEST_F(BiorhythmGraph, CurvesGridMarkerAndLabels) {
  struct Case {
    int w, h, hour;
    QDate birthday;
    const char* png;
  } cases[] = {
      {230, 60, 12, QDate(1990, 4, 1), "biorhythm_balloon.png"},
      {400, 150, 5, QDate(1985, 11, 23), "biorhythm_large.png"},
      {400, 150, 21, QDate(2027, 3, 9), "biorhythm_future.png"},  // born after today
      {230, 60, 0, QDate(2026, 12, 13), "biorhythm_birthday.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.png);
    clock.time = QDateTime(QDate(2026, 12, 13), QTime(c.hour, 40));
    clock.paused = 0;
    auto area = balloon(c.w, c.h);
    DrawBiorhythmGraph(*area, c.birthday, QDate(2026, 12, 13));
    ASSERT_TRUE(area->savePng(testing_support::outputPath(QString::fromLatin1(c.png))));
    const QImage& img = area->image();
    const double sx = (c.w - 70) / 240.0, sy = (c.h - 20) / 100.0;
    const int left = 60, right = static_cast<int>(60 + 240 * sx), top = 4, bottom = static_cast<int>(std::lround(6 + 100 * sy));

    // Each curve runs across the plot.
    const QRect plot(QPoint(left, top), QPoint(right, bottom));
    for (const QColor& color : {kRed, kGreen, kBlue}) EXPECT_GT(countColor(img, plot, color), (right - left) / 2) << color.name().toStdString();
    EXPECT_EQ(countColor(img, QRect(0, 0, left, c.h), kGreen) + countColor(img, QRect(QPoint(right + 2, 0), QPoint(c.w - 1, c.h - 1)), kGreen), 0)
        << "a curve outside the plot";

    // The frame's top edge lies above every curve; the zero line is mostly uncovered.
    EXPECT_EQ(countColor(img, QRect(QPoint(left + 1, top), QPoint(right - 1, top)), kGrid), right - left - 1);
    const int zeroY = static_cast<int>(std::lround(6 + 50 * sy));
    EXPECT_GT(countColor(img, QRect(QPoint(left, zeroY), QPoint(right, zeroY)), kGrid), (right - left) * 8 / 10);
    EXPECT_LT(countColor(img, QRect(QPoint(left + 1, zeroY - 3), QPoint(right - 1, zeroY - 3)), kGrid), 30);

    // Below the plot the "now" marker is the only black, one column at the current hour.
    const double nowX = 60 + (72 + c.hour) * sx;
    const int belowY = static_cast<int>(std::lround(12 + 100 * sy));
    QList<int> blackColumns;
    for (int x = 0; x < c.w; ++x)
      if (img.pixelColor(x, belowY) == kBlack) blackColumns << x;
    ASSERT_EQ(blackColumns.size(), 1);
    EXPECT_LT(std::abs(blackColumns[0] - nowX), 1.0);
    EXPECT_GT(countColor(img, QRect(QPoint(blackColumns[0], 5), QPoint(blackColumns[0], belowY)), kBlack), (belowY - 5) * 7 / 10);

    // The legend in the curves' colours, left of the plot; day numbers in grey.
    const struct {
      int y;
      QColor color;
    } legend[] = {{c.h - 50, kRed}, {c.h - 40, kGreen}, {c.h - 30, kBlue}};
    for (const auto& l : legend) EXPECT_GT(countTinted(img, QRect(10, l.y, 45, 10), l.color), 10) << l.y;
    EXPECT_GT(countTinted(img, QRect(QPoint(left, bottom + 1), QPoint(right, c.h - 1)), QColor(120, 120, 120)), 20);
    EXPECT_EQ(clock.paused, 1550u);
  }
}
