/*
 * Decides what a calendar date is in Japan under the holiday law of its year and builds the
 * announcement for it. HolidayName covers fixed dates, the equinoxes, the nth-Monday rules and the
 * special years. NamedDayOf adds substitute and in-between holidays, found by calling HolidayName
 * on neighbouring days, then observances, and TodayTalk turns the result into a script.
 * ToDateOrNull accepts dates, texts and numbers, and all number readings go through the same
 * yyyymmdd digit split.
 */
#include "holidays.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

#include "platform/codepage.h"
#include "shared/text.h"

namespace mdlHolyday {
namespace {

QString t(const char16_t* s) { return QString::fromUtf16(s); }

// Month times 100 plus day, so 14 March becomes 314; the switches below compare against these
// keys.
int dayKey(const QDate& d) { return d.month() * 100 + d.day(); }

bool isMonday(const QDate& d) { return d.dayOfWeek() == Qt::Monday; }
bool isSunday(const QDate& d) { return d.dayOfWeek() == Qt::Sunday; }

// The n-th Monday of the date's month.
bool isNthMonday(const QDate& d, int n) { return isMonday(d) && (d.day() - 1) / 7 == n - 1; }

bool isLawHoliday(const QDate& d) { return !HolidayName(d).isEmpty(); }

// The day after a holiday on a Sunday: since 2007 the first day after it that is no holiday,
// before that only the Monday right after it.
bool isSubstitute(const QDate& d) {
  // Walks back over the preceding run of holidays. From a Tuesday after a holiday Monday and a
  // holiday Sunday, the first step sees Monday (steps 0) and the next sees Sunday (steps 1). That
  // Tuesday qualifies only from 2007 on. The walk ends at the first non-holiday or after seven
  // days.
  if (isLawHoliday(d)) return false;
  QDate p = d.addDays(-1);
  for (int steps = 0; steps < 7 && isLawHoliday(p); ++steps, p = p.addDays(-1)) {
    if (isSunday(p)) return p.year() >= 2007 || steps == 0;
  }
  return false;
}

// A weekday squeezed between two holidays.
bool isInBetween(const QDate& d) {
  // In September 2009, the 21st (third Monday) and the 23rd (equinox) are holidays, so Tuesday the
  // 22nd is in between.
  return !isSunday(d) && !isLawHoliday(d) && isLawHoliday(d.addDays(-1)) && isLawHoliday(d.addDays(1));
}

const char16_t* observanceName(int key) {
  switch (key) {
    case 214: return u"バレンタインデー";
    case 303: return u"ひなまつり";
    case 314: return u"ホワイトデー";
    case 401: return u"エイプリルフール";
    case 1031: return u"ハロウィン";
    case 1224: return u"クリスマスイブ";
    case 1225: return u"クリスマス";
    case 1231: return u"大晦日";
    default: return nullptr;
  }
}

const char16_t kInBetweenName[] = u"国民の休日";
const char16_t kSubstituteName[] = u"振替休日";

const char16_t kBirthdayTalk[] =
    uR"(\t\u\s[10]\h\s[5]今日は%month月%day日。\w8\n\B%usernameの誕生日\Bです。\w4\w8\u\s[13]ハッピーバースディ。\w4\w8\h\n\n\s[1]お誕生日おめでとうございますっ。\w4\w8\n\s[5]次の一年も良き年でありますようにっ。\w4\w8\u\n\n頑張ってなー。\w8応援してるで～。\e)";

// Eight digits yyyymmdd (more digits widen the year) read as a date, as the number was always
// turned into "yyyy年mm月dd日" and read back.
std::optional<QDate> fromDigits(qint64 n) {
  if (n < 0) return std::nullopt;
  // 20240315 splits into 2024, 03 and 15. 10315 pads to 00010315, giving year 1, which is refused.
  // Nine digits such as 123450101 give year 12345, which is also refused.
  const QString digits = QString::number(n).rightJustified(8, u'0');
  const int len = static_cast<int>(digits.size());
  const int year = digits.left(len - 4).toInt();
  const int month = digits.mid(len - 4, 2).toInt();
  const int day = digits.right(2).toInt();
  // The years a date value can hold.
  if (year < 100 || year > 9999) return std::nullopt;
  const QDate d(year, month, day);
  // A month or day out of range, such as 20241301, gives an invalid QDate and so no result.
  if (!d.isValid()) return std::nullopt;
  return d;
}

std::optional<QDate> fromText(const QString& raw) {
  const QString s = raw.trimmed();
  if (s.isEmpty()) return std::nullopt;
  // The order matters: the shared date reader first, then the Japanese form, then an ISO
  // date-time, and the number reading only last.
  if (const auto d = text::readDate(s)) return d;
  static const QRegularExpression kJapanese(QStringLiteral(u"^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日$"));
  if (const auto m = kJapanese.match(s); m.hasMatch()) {
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A text in the Japanese form that names no real date ends here instead of falling through to
    // the number reading.
    if (d.isValid() && d.year() >= 100) return d;
    return std::nullopt;
  }
  const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
  if (iso.isValid()) return iso.date();
  bool ok = false;
  const double number = s.toDouble(&ok);
  // The 1e15 bound keeps llround in range. Here the number is rounded, so "20240315.6" names 16
  // March.
  if (!ok || !std::isfinite(number) || std::fabs(number) > 1e15) return std::nullopt;
  return fromDigits(std::llround(number));
}

std::optional<QDate> fromNumber(double number) {
  if (!std::isfinite(number) || std::fabs(number) > 1e15) return std::nullopt;
  // A number value is truncated, unlike a number text: 20240315.6 names 15 March.
  return fromDigits(static_cast<qint64>(std::trunc(number)));
}

}  // namespace

// For spring 2024, y is 44, and 20843100 + 242194·44 − 11·1000000 = 20499636, so the date is 20
// March. Autumn gives 22905336, so 22 September. Years outside 1980..2099 get kZeroDate.
QDate EquinoxDate(int year, bool spring) {
  if (year < 1980 || year > 2099) return kZeroDate;
  // Millionths, so the sum is exact.
  const int64_t y = year - 1980;
  const int64_t c = spring ? 20843100 : 23248800;
  const int64_t value = c + 242194 * y - (y / 4) * 1000000;
  return QDate(year, spring ? 3 : 9, static_cast<int>(value / 1000000));
}

QString HolidayName(const QDate& d) {
  if (!d.isValid()) return QString();
  const int y = d.year();
  const int key = dayKey(d);
  // The fixed dates are checked first, so they win over every rule below.
  switch (key) {
    case 101: return t(u"元日");
    case 211: return t(u"建国記念の日");
    case 503: return t(u"憲法記念日");
    case 505: return t(u"こどもの日");
    case 1103: return t(u"文化の日");
    case 1123: return t(u"勤労感謝の日");
    default: break;
  }
  if (d == EquinoxDate(y, true)) return t(u"春分の日");
  if (d == EquinoxDate(y, false)) return t(u"秋分の日");

  // Before 2000 the day is 15 January; from 2000 on it is the second Monday of January.
  if (d.month() == 1 && (y >= 2000 ? isNthMonday(d, 2) : d.day() == 15)) return t(u"成人の日");
  if ((key == 1223 && y >= 1989 && y <= 2018) || (key == 223 && y >= 2020)) return t(u"天皇誕生日");
  if (key == 429 && y >= 2007) return t(u"昭和の日");
  // 29 April changes name in 2007, and 4 May is named only from 2007 on.
  if ((key == 429 && y >= 1989 && y <= 2006) || (key == 504 && y >= 2007)) return t(u"みどりの日");

  // 30 April and 2 May 2019 are named here, so NamedDayOf reports them as Holiday rather than
  // through isInBetween.
  if (y == 2019) {
    switch (key) {
      case 430: return t(kInBetweenName);
      case 501: return t(u"即位の日");
      case 502: return t(kInBetweenName);
      case 1022: return t(u"即位礼正殿の儀");
      default: break;
    }
  }

  // The days moved for the games of 2020, held in 2021.
  bool marine;
  if (y == 2020) marine = key == 723;
  else if (y == 2021) marine = key == 722;
  else if (y >= 2003) marine = d.month() == 7 && isNthMonday(d, 3);
  else marine = key == 720 && y >= 1996;
  if (marine) return t(u"海の日");

  bool mountain;
  if (y == 2020) mountain = key == 810;
  else if (y == 2021) mountain = key == 808;
  else mountain = key == 811 && y >= 2016;
  if (mountain) return t(u"山の日");

  if (y <= 2002 ? key == 915 : d.month() == 9 && isNthMonday(d, 3)) return t(u"敬老の日");

  if (y <= 1999) {
    if (key == 1010) return t(u"体育の日");
  } else if (y <= 2019) {
    if (d.month() == 10 && isNthMonday(d, 2)) return t(u"体育の日");
  } else {
    bool sports;
    if (y == 2020) sports = key == 724;
    else if (y == 2021) sports = key == 723;
    else sports = d.month() == 10 && isNthMonday(d, 2);
    if (sports) return t(u"スポーツの日");
  }
  return QString();
}

// Checks in a fixed order: a named holiday, a substitute, an in-between day, then an observance.
// 25 December is therefore only an observance, and 1 January never reaches the observance list.
NamedDay NamedDayOf(const QDate& d) {
  if (!d.isValid()) return {};
  if (QString name = HolidayName(d); !name.isEmpty()) return {DayKind::Holiday, name};
  if (isSubstitute(d)) return {DayKind::Substitute, t(kSubstituteName)};
  if (isInBetween(d)) return {DayKind::Holiday, t(kInBetweenName)};
  if (const char16_t* name = observanceName(dayKey(d))) return {DayKind::Observance, t(name)};
  return {};
}

QString TodayTalk(const QDate& date) {
  const NamedDay day = NamedDayOf(date);
  switch (day.Kind) {
    case DayKind::Holiday:
      return t(uR"(\t\h\s[5]今日は%month月%day日。\w4\w8\n\B\C)") + day.Name + t(uR"(\C\Bです。\e)");
    case DayKind::Observance:
      return t(uR"(\t\h\s[5]今日は%month月%day日。\w4\w8\n\B)") + day.Name + t(uR"(\Bです。\e)");
    case DayKind::Substitute:
      // When yesterday was Sunday, the Sunday holiday was the day right before. Otherwise it lies
      // further back, behind other holidays.
      if (isSunday(date.addDays(-1)))
        return t(uR"(\t\h\s[0]今日は%month月%day日。\w4\w8\n昨日が日曜日でしたので今日は\C振替休日\Cですね。\e)");
      // The Sunday holiday lies further back, behind other holidays.
      return t(uR"(\t\h\s[0]今日は%month月%day日。\w4\w8\n日曜日と祝日が重なりましたので今日は\C振替休日\Cですね。\e)");
    case DayKind::None:
      break;
  }
  return QString();
}

QString TodayTalk(const QVariant& value) {
  const std::optional<QDate> date = ToDateOrNull(value);
  return date ? TodayTalk(*date) : QString();
}

std::optional<QDate> ToDateOrNull(const QVariant& value) {
  // Dispatches on the stored type; any other type, including an empty variant, gives nothing.
  switch (value.typeId()) {
    case QMetaType::QDate: {
      const QDate d = value.toDate();
      return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      return dt.isValid() ? std::optional<QDate>(dt.date()) : std::nullopt;
    }
    case QMetaType::QString:
      return fromText(value.toString());
    case QMetaType::QByteArray:
      // Byte arrays are decoded with platform::fromCp932 and then read like any other text.
      return fromText(platform::fromCp932(value.toByteArray()));
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
      return fromDigits(value.toLongLong());
    case QMetaType::ULongLong:
      // Values above 99999999999 are refused before the cast to signed, so a huge unsigned value
      // cannot come out negative.
      return value.toULongLong() > 99999999999ULL ? std::nullopt : fromDigits(static_cast<qint64>(value.toULongLong()));
    case QMetaType::Float:
    case QMetaType::Double:
      return fromNumber(value.toDouble());
    default:
      return std::nullopt;
  }
}

QString BirthdayTalk(const QDate& today, const QDate& birthday) {
  if (!today.isValid() || !birthday.isValid()) return QString();
  // Only month and day are compared, so the talk repeats every year. A 29 February birthday
  // matches only in leap years.
  if (today.month() != birthday.month() || today.day() != birthday.day()) return QString();
  return t(kBirthdayTalk);
}

}  // namespace mdlHolyday
