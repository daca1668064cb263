#include "biorhythm.h"

#include <cmath>
#include <limits>

#include "platform/clock.h"
#include "shared/text.h"

namespace mdlBiorhythm {
namespace {

bool fits16(int64_t v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); }

QString fullWidthDigits(int n) {
  QString s = QString::number(n);
  for (QChar& c : s)
    if (c.isDigit()) c = QChar(c.unicode() - u'0' + u'０');
  return s;
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

int BiorhythmValue(int16_t period, int32_t days, int16_t hourOffset) {
  if (period == 0) return -1;
  const int32_t r = days % period;  // keeps the sign of the day count
  const int64_t hoursPerCycle = int64_t{period} * 24;
  const int64_t hours = int64_t{r} * 24 + hourOffset;
  if (!fits16(hoursPerCycle) || !fits16(int64_t{r} * 24) || !fits16(hours)) return -1;
  // The constant is the one the talk has always used, not 2 pi to full precision.
  const double angle = 6.283184 / static_cast<double>(hoursPerCycle) * static_cast<double>(hours);
  return static_cast<int>(std::floor(std::sin(angle) * 500.0)) + 500;
}

QString TrendArrow(int difference) {
  if (difference > 50) return QStringLiteral(u"↑");
  if (difference < -50) return QStringLiteral(u"↓");
  return QStringLiteral(u"→");
}

QString BiorhythmTalk(const QDate& birthday) {
  const QDateTime now = platform::clock().now();
  const int hour = now.time().hour();
  const int32_t days = static_cast<int32_t>(birthday.daysTo(now.date()));

  QString talk = QStringLiteral(u"\\t\\h\\s[6]%month月%day日のバイオリズムです。\\w4\\w8\\n\\n\\s[0]%usernameの誕生日は\\C");
  talk += fullWidthDigits(birthday.month()) + QStringLiteral(u"\\C月\\C") + fullWidthDigits(birthday.day()) + QStringLiteral(u"\\C日、");
  talk += QStringLiteral(u"\\w8\\n生まれてから\\w4\\C") + QString::number(days) +
          QStringLiteral(u"\\C日経過していますから‥‥\\w8\\w8\\s[6]\\n\\n\\n\\n\\n\\n\\n \\c");
  talk += QStringLiteral(u"\\R[") + text::shortDate(birthday) +
          QStringLiteral(u"]\\w8\\w8\\uこういう感じやね。\\w8\\w8\\n今の各パラメータは‥‥\\w8\\w8\\n[half]");

  QStringList critical;
  for (const Cycle& c : kCycles) {
    const int value = BiorhythmValue(c.period, days, static_cast<int16_t>(hour - 12));
    const int start = BiorhythmValue(c.period, days, -12);
    const int end = BiorhythmValue(c.period, days, 12);
    const QString name = QString::fromUtf16(c.name);
    talk += QStringLiteral(u"\\n ") + name + QStringLiteral(u"：\\C\\B") + QString::number(value).rightJustified(4, QLatin1Char(' ')) +
            QStringLiteral(u"\\C / 1000\\B　（\\C") + TrendArrow(end - start) + QStringLiteral(u"\\C）\\w8");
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

}  // namespace mdlBiorhythm
