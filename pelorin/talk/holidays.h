#pragma once
// The once-a-day talks: the user's birthday, Japanese public holidays by the holiday law of the
// date's year (substitute holidays and the holiday in between included) and popular observances.
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace mdlHolyday {

enum class DayKind { None, Holiday, Observance, Substitute };

struct NamedDay {
  DayKind Kind = DayKind::None;
  QString Name;
  bool operator==(const NamedDay&) const = default;
};

// 30 December 1899: no real day, given for years the equinox formula does not cover.
inline const QDate kZeroDate{1899, 12, 30};

// The spring (true) or autumn (false) equinox day of a year from 1980 to 2099.
QDate EquinoxDate(int year, bool spring);

// The public holiday the law names for the date; empty when none (substitute holidays and the
// holiday in between are not named here).
QString HolidayName(const QDate& date);
// What the date is: a holiday (named, in between, or 2019's special days), a substitute holiday,
// an observance, or nothing. A holiday wins over an observance of the same day.
NamedDay NamedDayOf(const QDate& date);

// The announcement for the date; empty when the date is no named day or no date at all.
QString TodayTalk(const QDate& date);
QString TodayTalk(const QVariant& value);

// A date, a text that reads as a date (or as a number yyyymmdd), or a number yyyymmdd, as the
// day it names; nothing for anything else.
std::optional<QDate> ToDateOrNull(const QVariant& value);

// The birthday talk when today's month and day are those of the birthday; empty otherwise.
QString BirthdayTalk(const QDate& today, const QDate& birthday);

}  // namespace mdlHolyday
