/*
 * Computes three sine-shaped biorhythm values from a day count and an hour offset, speaks them as
 * a talk script, and animates a ten-day graph into a picture box. BiorhythmValue feeds both: the
 * talk samples it at the current hour and at the two ends of the day, and the graph samples it
 * once per hour across 240 hours. Drawing goes into the area's back buffer through short-lived
 * painters followed by update, and refresh plus blocking clock pauses make the curves appear to
 * grow. The graph saves the area's font and text colour first and puts them back at the end.
 */
#include "biorhythm.h"

#include <QLineF>
#include <QPainter>
#include <QRectF>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "platform/clock.h"
#include "shared/fonts.h"
#include "shared/picture_box.h"
#include "shared/text.h"
#include "shared/text.h"

namespace mdlBiorhythm {
namespace {

// Keeps every intermediate of BiorhythmValue inside the int16 range; a value outside it makes
// BiorhythmValue return -1.
bool fits16(int64_t v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); }

// Gives -1, 0 or 1, so two values can be compared by the side of the 500 line they lie on.
int sign(int v) { return (v > 0) - (v < 0); }

// Curve colours, in the order of kCycles.
const QColor kCycleColors[3] = {QColor(255, 0, 0), QColor(0, 200, 0), QColor(0, 0, 255)};
const QColor kGridColor(222, 222, 222);
const QColor kGraphTextColor(120, 120, 120);
constexpr int kGraphFontPoints = 8;

// std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int roundCoord(double v) { return static_cast<int>(std::lround(v)); }

// Lines between fractional points straight into the back buffer, without smoothing so every
// pixel keeps its exact colour; the painter is closed again before the area is shown.
void drawLines(PictureBox& area, std::initializer_list<std::pair<QLineF, QColor>> lines) {
  {
    QPainter p(&area.image());
    for (const auto& [l, c] : lines) {
      p.setPen(QPen(c, 1));
      p.drawLine(l);
    }
  }
  area.update();
}

}  // namespace

// A zero period returns -1 before the modulo can divide by zero. With period 23, days 0 and offset
// 0 the angle is 0 and the value is 500. With days -5, r stays at -5, so hours and angle are
// negative and the value falls below 500.
int BiorhythmValue(int16_t period, int32_t days, int16_t hourOffset) {
  if (period == 0) return -1;
  const int32_t r = days % period;  // keeps the sign of the day count
  const int64_t hoursPerCycle = int64_t{period} * 24;
  const int64_t hours = int64_t{r} * 24 + hourOffset;
  // Period 33 gives 792 hours per cycle and r*24 at most 768, so the 16-bit checks only fail for
  // unusual periods or offsets.
  if (!fits16(hoursPerCycle) || !fits16(int64_t{r} * 24) || !fits16(hours)) return -1;
  // The constant is the one the talk has always used, not 2 pi to full precision.
  const double angle = 6.283184 / static_cast<double>(hoursPerCycle) * static_cast<double>(hours);
  // sin*500 lies in -500..500, so adding 500 gives 0..1000. floor rounds toward minus infinity, so
  // a tiny negative sine gives 499, not 500.
  return static_cast<int>(std::floor(std::sin(angle) * 500.0)) + 500;
}

// A change above 50 gives the up arrow and one below -50 the down arrow; 60 gives up, while
// exactly 50 or -50 stays level.
QString TrendArrow(int difference) {
  if (difference > 50) return QStringLiteral(u"↑");
  if (difference < -50) return QStringLiteral(u"↓");
  return QStringLiteral(u"→");
}

// The %month, %day and %username markers are left in the text unchanged; only the birthday date
// and the day count are filled in here.
QString BiorhythmTalk(const QDate& birthday) {
  const QDateTime now = platform::clock().now();
  const int hour = now.time().hour();
  const int32_t days = static_cast<int32_t>(birthday.daysTo(now.date()));

  QString talk = QStringLiteral(u"\\t\\h\\s[6]%month月%day日のバイオリズムです。\\w4\\w8\\n\\n\\s[0]%usernameの誕生日は\\C");
  talk += text::fullWidthDigits(birthday.month()) + QStringLiteral(u"\\C月\\C") + text::fullWidthDigits(birthday.day()) + QStringLiteral(u"\\C日、");
  talk += QStringLiteral(u"\\w8\\n生まれてから\\w4\\C") + QString::number(days) +
          QStringLiteral(u"\\C日経過していますから‥‥\\w8\\w8\\s[6]\\n\\n\\n\\n\\n\\n\\n \\c");
  talk += QStringLiteral(u"\\R[") + text::shortDate(birthday) +
          QStringLiteral(u"]\\w8\\w8\\uこういう感じやね。\\w8\\w8\\n今の各パラメータは‥‥\\w8\\w8\\n[half]");

  QStringList critical;
  for (const Cycle& c : kCycles) {
    // The offset hour - 12 makes offset 0 fall at noon. The day's edges are sampled at -12 and +12
    // for the trend and the zero-crossing test.
    const int value = BiorhythmValue(c.period, days, static_cast<int16_t>(hour - 12));
    const int start = BiorhythmValue(c.period, days, -12);
    const int end = BiorhythmValue(c.period, days, 12);
    const QString name = QString::fromUtf16(c.name);
    talk += QStringLiteral(u"\\n ") + name + QStringLiteral(u"：\\C\\B") + QString::number(value).rightJustified(4, QLatin1Char(' ')) +
            QStringLiteral(u"\\C / 1000\\B　（\\C") + TrendArrow(end - start) + QStringLiteral(u"\\C）\\w8");
    // A cycle counts as critical when the day starts and ends on opposite sides of 500, for
    // example 480 then 520. A value of exactly 500 has sign 0, so touching the line at either end
    // also counts.
    if (sign(end - 500) != sign(start - 500)) critical << name;
  }
  if (critical.isEmpty()) {
    talk += QStringLiteral(u"\\w8\\w8\\h‥‥\\w4以上です。\\w4\\w8\\n\\s[5]参考になりましたか？\\e");
  } else {
    talk += QStringLiteral(u"\\w8\\w8\\h\\s[3]今日は");
    for (const QString& name : critical) talk += QStringLiteral(u"、") + name;
    talk += QStringLiteral(u"の要注意日です。\\w4\\w8\\n‥‥以上、\\w4バイオリズムでした。\\e");
  }
  return talk;
}

void DrawBiorhythmGraph(PictureBox& area, const QDate& birthday, const QDate& today) {
  platform::Clock& clock = platform::clock();
  const int32_t days = static_cast<int32_t>(birthday.daysTo(today));
  const double w = area.scaleWidth();
  const double h = area.scaleHeight();
  // A width of 310 gives sx 1: the plot then spans x 60..300 at one unit per hour. valueY maps
  // 1000 to y 5 and 0 to y 5 + 100·sy.
  const double sx = (w - 70) / 240;
  const double sy = (h - 20) / 100;
  const double right = 60 + 240 * sx;
  const auto valueY = [sy](int v) { return 5 + sy * (1000 - v) * 0.1; };

  // The whole font is kept, so a fractional or pixel size comes back exactly as it was.
  const QFont savedFont = area.drawFont();
  const QColor savedColor = area.foreColor();
  QFont graphFont = savedFont;
  // The size is set in pixels and converted from points, so the graph text does not change with
  // the saved font's own size unit.
  graphFont.setPixelSize(pointsToPixels(kGraphFontPoints));
  area.setDrawFont(graphFont);
  area.setForeColor(kGraphTextColor);

  // The whole area is cleared to white first, so nothing from an earlier graph is left under the
  // grid.
  area.fillBox(0, 0, roundCoord(w), roundCoord(h), QColor(255, 255, 255));

  {
    QPainter p(&area.image());
    p.setPen(QPen(kGridColor, 1));
    p.drawRect(QRectF(QPointF(60, 4), QPointF(right, 6 + 100 * sy)));
    p.drawLine(QLineF(60, 6 + 50 * sy, right, 6 + 50 * sy));
    // Ten vertical lines, 24 hours apart, mark the day boundaries inside the frame.
    for (int i = 1; i <= 10; ++i) p.drawLine(QLineF(60 + 24 * sx * i, 5, 60 + 24 * sx * i, 5 + 100 * sy));
  }
  area.update();
  for (int i = 1; i <= 10; ++i) {
    // i runs from 1 to 10, so the labels show today - 3 through today + 6. Each label sits near
    // the middle of its day column, at x 50 + (24i - 8)·sx.
    const QString day = QString::number(today.addDays(i - 4).day()).rightJustified(2, QLatin1Char(' '));
    area.print(roundCoord(50 + (24 * i - 8) * sx), roundCoord(8 + 100 * sy), day);
  }

  const int hour = clock.now().time().hour();
  // Today's column starts 72 hours in, after three earlier days, so the marker sits at the current
  // hour inside that column.
  const double nowX = 60 + (72 + hour) * sx;
  drawLines(area, {{QLineF(nowX, 5, nowX, 15 + 100 * sy), QColor(0, 0, 0)}});

  // The legend is placed from the bottom of the area, 10 units apart, independent of the plot
  // scale.
  const double legendY[3] = {h - 50, h - 40, h - 30};
  for (int c = 0; c < 3; ++c)
    area.print(10, roundCoord(legendY[c]), QStringLiteral(u" ― ") + QString::fromUtf16(kCycles[c].name) + QStringLiteral(u" "),
               kCycleColors[c]);

  area.refresh();
  clock.pause(500);

  // k from -71 to 168 gives 240 one-hour segments. The segment ending at x2 lies at hour k of
  // today and uses offset k - 12, the same offset the talk uses for that hour. The curves
  // therefore meet the now marker at the talked value.
  for (int k = -71; k <= 168; ++k) {
    const double x1 = 60 + (k + 71) * sx;
    const double x2 = 60 + (k + 72) * sx;
    const auto segment = [&](int c) {
      const int16_t period = kCycles[c].period;
      return std::pair{QLineF(x1, valueY(BiorhythmValue(period, days, static_cast<int16_t>(k - 13))), x2,
                              valueY(BiorhythmValue(period, days, static_cast<int16_t>(k - 12)))),
                       kCycleColors[c]};
    };
    drawLines(area, {segment(0), segment(1), segment(2)});
    // Only every third segment is shown and paused for 10 ms. That gives 80 pauses, about 0.8 s of
    // blocking on top of the 500 ms before and 250 ms after.
    if (k % 3 == 0) {
      area.refresh();
      clock.pause(10);
    }
  }

  // The saved font and colour go back only after the last segment, since area.print earlier used
  // the graph font and grey.
  area.setDrawFont(savedFont);
  area.setForeColor(savedColor);
  area.refresh();
  clock.pause(250);
}

}  // namespace mdlBiorhythm
