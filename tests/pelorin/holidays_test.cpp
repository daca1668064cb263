/*
 * Tests the holiday calendar: the equinox formula and the dates it gives outside its years, the
 * name and kind given to each date under the law of its year, and a sweep of every day from 1970
 * through 2110. The sweep checks that a talk exists exactly for named days and that each
 * substitute holiday follows a Sunday holiday. Further tests check the talk text for each kind and
 * the conversion of a QVariant argument into an optional date. The last test checks that a
 * birthday greeting is given only on the birthday's own month and day.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>
#include <optional>

#include "pelorin/talk/holidays.h"

using mdlHolyday::DayKind;
using mdlHolyday::EquinoxDate;
using mdlHolyday::NamedDayOf;
using mdlHolyday::ToDateOrNull;
using mdlHolyday::TodayTalk;

namespace {

// Turns a UTF-16 literal into a QString, so expected names and talks compare directly with the
// QString results.
QString u(const char16_t* s) { return QString::fromUtf16(s); }

// Readable kind names for failure messages; the "?" after the switch covers values outside the
// enum.
const char* kindName(DayKind k) {
  switch (k) {
    case DayKind::None: return "none";
    case DayKind::Holiday: return "holiday";
    case DayKind::Observance: return "observance";
    case DayKind::Substitute: return "substitute";
  }
  return "?";
}

}  // namespace

// Years 1979 and 2100 fall just outside the years the formula covers, and for them the result is
// expected to be 30 December 1899 rather than an invalid date.
TEST(Equinox, KnownYearsAndOutsideTheFormula) {
  struct Case {
    int year;
    bool spring;
    QDate want;
  } cases[] = {
      {1980, true, QDate(1980, 3, 20)},  {2016, true, QDate(2016, 3, 20)},  {2020, true, QDate(2020, 3, 20)},
      {2023, true, QDate(2023, 3, 21)},  {2092, true, QDate(2092, 3, 19)},  {2012, false, QDate(2012, 9, 22)},
      {2023, false, QDate(2023, 9, 23)}, {2024, false, QDate(2024, 9, 22)}, {2026, false, QDate(2026, 9, 23)},
      {2099, false, QDate(2099, 9, 23)}, {1979, true, QDate(1899, 12, 30)}, {2100, false, QDate(1899, 12, 30)},
  };
  for (const auto& c : cases) EXPECT_EQ(EquinoxDate(c.year, c.spring), c.want) << c.year << (c.spring ? " spring" : " autumn");
}

// Cases come in pairs either side of each change in the law. Before a day became a holiday, or
// after it moved, the expectation is kind None with an empty name.
TEST(Holidays, NamedDaysFollowTheLawOfTheirYear) {
  struct Case {
    QDate date;
    DayKind kind;
    const char16_t* name;
  } cases[] = {
      // fixed days and the equinoxes
      {QDate(2024, 1, 1), DayKind::Holiday, u"元日"},
      {QDate(2024, 2, 11), DayKind::Holiday, u"建国記念の日"},
      {QDate(2024, 5, 3), DayKind::Holiday, u"憲法記念日"},
      {QDate(2024, 5, 5), DayKind::Holiday, u"こどもの日"},
      {QDate(2024, 11, 3), DayKind::Holiday, u"文化の日"},
      {QDate(2024, 11, 23), DayKind::Holiday, u"勤労感謝の日"},
      {QDate(2016, 3, 20), DayKind::Holiday, u"春分の日"},
      {QDate(2026, 9, 23), DayKind::Holiday, u"秋分の日"},
      {QDate(1979, 3, 21), DayKind::None, u""},  // no equinox outside the formula's years
      {QDate(2100, 3, 20), DayKind::None, u""},
      // coming of age
      {QDate(1999, 1, 15), DayKind::Holiday, u"成人の日"},
      {QDate(1999, 1, 11), DayKind::None, u""},
      {QDate(2000, 1, 10), DayKind::Holiday, u"成人の日"},
      {QDate(2000, 1, 15), DayKind::None, u""},
      {QDate(2019, 1, 14), DayKind::Holiday, u"成人の日"},
      // the emperor's birthday
      {QDate(1988, 12, 23), DayKind::None, u""},
      {QDate(1989, 12, 23), DayKind::Holiday, u"天皇誕生日"},
      {QDate(2019, 12, 23), DayKind::None, u""},
      {QDate(2019, 2, 23), DayKind::None, u""},
      {QDate(2020, 2, 23), DayKind::Holiday, u"天皇誕生日"},
      // 29 April and 4 May
      {QDate(1989, 4, 29), DayKind::Holiday, u"みどりの日"},
      {QDate(2006, 4, 29), DayKind::Holiday, u"みどりの日"},
      {QDate(2007, 4, 29), DayKind::Holiday, u"昭和の日"},
      {QDate(2006, 5, 4), DayKind::Holiday, u"国民の休日"},
      {QDate(2007, 5, 4), DayKind::Holiday, u"みどりの日"},
      {QDate(2003, 5, 4), DayKind::None, u""},  // a Sunday between two holidays
      // marine day
      {QDate(1995, 7, 20), DayKind::None, u""},
      {QDate(1996, 7, 20), DayKind::Holiday, u"海の日"},
      {QDate(2002, 7, 20), DayKind::Holiday, u"海の日"},
      {QDate(2003, 7, 21), DayKind::Holiday, u"海の日"},
      {QDate(2003, 7, 20), DayKind::None, u""},
      {QDate(2019, 7, 15), DayKind::Holiday, u"海の日"},
      {QDate(2020, 7, 20), DayKind::None, u""},
      {QDate(2020, 7, 23), DayKind::Holiday, u"海の日"},
      {QDate(2021, 7, 19), DayKind::None, u""},
      {QDate(2021, 7, 22), DayKind::Holiday, u"海の日"},
      // mountain day
      {QDate(2015, 8, 11), DayKind::None, u""},
      {QDate(2016, 8, 11), DayKind::Holiday, u"山の日"},
      {QDate(2020, 8, 10), DayKind::Holiday, u"山の日"},
      {QDate(2020, 8, 11), DayKind::None, u""},
      {QDate(2021, 8, 8), DayKind::Holiday, u"山の日"},
      {QDate(2021, 8, 11), DayKind::None, u""},
      // respect for the aged
      {QDate(2002, 9, 15), DayKind::Holiday, u"敬老の日"},
      {QDate(2003, 9, 15), DayKind::Holiday, u"敬老の日"},
      {QDate(2004, 9, 15), DayKind::None, u""},
      {QDate(2004, 9, 20), DayKind::Holiday, u"敬老の日"},
      {QDate(2026, 9, 21), DayKind::Holiday, u"敬老の日"},
      // sports
      {QDate(1999, 10, 10), DayKind::Holiday, u"体育の日"},
      {QDate(2000, 10, 9), DayKind::Holiday, u"体育の日"},
      {QDate(2000, 10, 10), DayKind::None, u""},
      {QDate(2019, 10, 14), DayKind::Holiday, u"体育の日"},
      {QDate(2020, 7, 24), DayKind::Holiday, u"スポーツの日"},
      {QDate(2020, 10, 12), DayKind::None, u""},
      {QDate(2021, 7, 23), DayKind::Holiday, u"スポーツの日"},
      {QDate(2021, 10, 11), DayKind::None, u""},
      {QDate(2022, 10, 10), DayKind::Holiday, u"スポーツの日"},
      // 2019, the year of the accession
      {QDate(2019, 4, 29), DayKind::Holiday, u"昭和の日"},
      {QDate(2019, 4, 30), DayKind::Holiday, u"国民の休日"},
      {QDate(2019, 5, 1), DayKind::Holiday, u"即位の日"},
      {QDate(2019, 5, 2), DayKind::Holiday, u"国民の休日"},
      {QDate(2019, 5, 6), DayKind::Substitute, u"振替休日"},
      {QDate(2019, 10, 22), DayKind::Holiday, u"即位礼正殿の儀"},
      {QDate(2020, 5, 1), DayKind::None, u""},
      {QDate(2020, 10, 22), DayKind::None, u""},
      // substitute holidays since 2007: the first day after the Sunday that is no holiday
      {QDate(2008, 5, 6), DayKind::Substitute, u"振替休日"},
      {QDate(2012, 1, 2), DayKind::Substitute, u"振替休日"},
      {QDate(2016, 3, 21), DayKind::Substitute, u"振替休日"},
      {QDate(2019, 8, 12), DayKind::Substitute, u"振替休日"},
      {QDate(2019, 11, 4), DayKind::Substitute, u"振替休日"},
      {QDate(2020, 2, 24), DayKind::Substitute, u"振替休日"},
      {QDate(2020, 5, 6), DayKind::Substitute, u"振替休日"},
      {QDate(2021, 8, 9), DayKind::Substitute, u"振替休日"},
      {QDate(2024, 9, 23), DayKind::Substitute, u"振替休日"},
      {QDate(2026, 5, 6), DayKind::Substitute, u"振替休日"},
      {QDate(2026, 5, 7), DayKind::None, u""},
      // before 2007 only the Monday right after
      {QDate(1990, 12, 24), DayKind::Substitute, u"振替休日"},
      {QDate(1995, 1, 16), DayKind::Substitute, u"振替休日"},
      {QDate(1998, 5, 4), DayKind::Substitute, u"振替休日"},
      {QDate(1999, 10, 11), DayKind::Substitute, u"振替休日"},
      {QDate(2001, 4, 30), DayKind::Substitute, u"振替休日"},
      {QDate(2002, 9, 16), DayKind::Substitute, u"振替休日"},
      {QDate(2003, 5, 6), DayKind::None, u""},
      // the holiday in between
      {QDate(2005, 5, 4), DayKind::Holiday, u"国民の休日"},
      {QDate(2009, 9, 22), DayKind::Holiday, u"国民の休日"},
      {QDate(2015, 9, 22), DayKind::Holiday, u"国民の休日"},
      {QDate(2026, 9, 22), DayKind::Holiday, u"国民の休日"},
      {QDate(2024, 9, 21), DayKind::None, u""},
      // observances, and a holiday on an observance
      {QDate(2024, 2, 14), DayKind::Observance, u"バレンタインデー"},
      {QDate(2024, 3, 3), DayKind::Observance, u"ひなまつり"},
      {QDate(2024, 3, 14), DayKind::Observance, u"ホワイトデー"},
      {QDate(2024, 4, 1), DayKind::Observance, u"エイプリルフール"},
      {QDate(2024, 10, 31), DayKind::Observance, u"ハロウィン"},
      {QDate(2019, 12, 24), DayKind::Observance, u"クリスマスイブ"},
      {QDate(2024, 12, 25), DayKind::Observance, u"クリスマス"},
      {QDate(2024, 12, 31), DayKind::Observance, u"大晦日"},
      {QDate(2012, 12, 24), DayKind::Substitute, u"振替休日"},
      {QDate(2018, 12, 24), DayKind::Substitute, u"振替休日"},
      {QDate(2026, 6, 15), DayKind::None, u""},
  };
  // Name and kind are checked separately, so a right name with the wrong kind still fails, and the
  // message shows the kind that was received.
  for (const auto& c : cases) {
    const mdlHolyday::NamedDay day = NamedDayOf(c.date);
    EXPECT_EQ(day.Name, u(c.name)) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(day.Kind, c.kind) << c.date.toString(Qt::ISODate).toStdString() << " got " << kindName(day.Kind);
  }
}

// Covers 141 years, roughly 51,500 days; the loop ends when addDays first reaches 2111.
TEST(Holidays, EveryDayOfManyYearsIsNamedOnceAndSubstitutesFollowASundayHoliday) {
  for (QDate d(1970, 1, 1); d.year() <= 2110; d = d.addDays(1)) {
    const mdlHolyday::NamedDay day = NamedDayOf(d);
    const QString talk = TodayTalk(d);
    // TodayTalk must be empty exactly on days of kind None, which ties every named day to some
    // talk.
    ASSERT_EQ(talk.isEmpty(), day.Kind == DayKind::None) << d.toString(Qt::ISODate).toStdString();
    if (day.Kind != DayKind::Substitute) continue;
    // A substitute holiday is never itself a holiday, and a Sunday holiday lies right behind it
    // or behind an unbroken run of holidays.
    ASSERT_TRUE(mdlHolyday::HolidayName(d).isEmpty());
    // Walks back from the day before while p is a holiday that is not a Sunday. Example: for
    // Wednesday 2026-05-06 the walk passes the holidays on the 5th and 4th and stops on Sunday the
    // 3rd, which must itself be a holiday.
    QDate p = d.addDays(-1);
    while (!mdlHolyday::HolidayName(p).isEmpty() && p.dayOfWeek() != Qt::Sunday) p = p.addDays(-1);
    ASSERT_EQ(p.dayOfWeek(), Qt::Sunday) << d.toString(Qt::ISODate).toStdString();
    ASSERT_FALSE(mdlHolyday::HolidayName(p).isEmpty()) << d.toString(Qt::ISODate).toStdString();
    // Before 2007 the substitute may only fall on the Monday right after the Sunday holiday.
    if (d.year() < 2007) {
      ASSERT_EQ(d.dayOfWeek(), Qt::Monday) << d.toString(Qt::ISODate).toStdString();
    }
  }
}

// Holiday names are wrapped in both \B and \C markers and observances only in \B. Substitute days
// use surface 0, and their wording depends on whether the day before was the Sunday itself. An
// invalid date gives no talk.
TEST(Holidays, TalksByKind) {
  struct Case {
    QDate date;
    const char16_t* want;
  } cases[] = {
      {QDate(2024, 1, 1), uR"(\t\h\s[5]今日は%month月%day日。\w4\w8\n\B\C元日\C\Bです。\e)"},
      {QDate(2021, 8, 8), uR"(\t\h\s[5]今日は%month月%day日。\w4\w8\n\B\C山の日\C\Bです。\e)"},
      {QDate(2026, 9, 22), uR"(\t\h\s[5]今日は%month月%day日。\w4\w8\n\B\C国民の休日\C\Bです。\e)"},
      {QDate(2024, 12, 25), uR"(\t\h\s[5]今日は%month月%day日。\w4\w8\n\Bクリスマス\Bです。\e)"},
      {QDate(2016, 3, 21), uR"(\t\h\s[0]今日は%month月%day日。\w4\w8\n昨日が日曜日でしたので今日は\C振替休日\Cですね。\e)"},
      {QDate(2018, 12, 24), uR"(\t\h\s[0]今日は%month月%day日。\w4\w8\n昨日が日曜日でしたので今日は\C振替休日\Cですね。\e)"},
      // yesterday was no Sunday: the talk must not claim it was
      {QDate(2026, 5, 6), uR"(\t\h\s[0]今日は%month月%day日。\w4\w8\n日曜日と祝日が重なりましたので今日は\C振替休日\Cですね。\e)"},
      {QDate(2026, 6, 15), u""},
      {QDate(), u""},
  };
  for (const auto& c : cases) EXPECT_EQ(TodayTalk(c.date), u(c.want)) << c.date.toString(Qt::ISODate).toStdString();
}

TEST(Holidays, ConversionOfTheArgument) {
  struct Case {
    const char* label;
    QVariant value;
    std::optional<QDate> want;
  } cases[] = {
      {"date", QVariant(QDate(2024, 5, 3)), QDate(2024, 5, 3)},
      {"invalid date", QVariant(QDate()), std::nullopt},
      {"date and time", QVariant(QDateTime(QDate(2024, 5, 3), QTime(23, 59))), QDate(2024, 5, 3)},
      {"short date text", QVariant(QStringLiteral(" 2024/5/3 ")), QDate(2024, 5, 3)},
      {"japanese date text", QVariant(QStringLiteral(u"2024年5月3日")), QDate(2024, 5, 3)},
      {"number text", QVariant(QStringLiteral("20240503")), QDate(2024, 5, 3)},
      {"number text, no such day", QVariant(QStringLiteral("20241332")), std::nullopt},
      {"number text, too short", QVariant(QStringLiteral("503")), std::nullopt},
      {"other text", QVariant(QStringLiteral("abc")), std::nullopt},
      {"empty text", QVariant(QString()), std::nullopt},
      {"bytes", QVariant(QByteArray("2024/05/03")), QDate(2024, 5, 3)},
      {"random bytes", QVariant(QByteArray("\x82\xa0\xff\x00\x81", 5)), std::nullopt},
      {"int", QVariant(20240503), QDate(2024, 5, 3)},
      {"long long", QVariant(qlonglong(20240503)), QDate(2024, 5, 3)},
      {"negative", QVariant(-20240503), std::nullopt},
      {"huge", QVariant(qlonglong(9223372036854775807LL)), std::nullopt},
      {"huge unsigned", QVariant(qulonglong(18446744073709551615ULL)), std::nullopt},
      {"double keeps the integer part", QVariant(20240503.9), QDate(2024, 5, 3)},
      {"infinite", QVariant(std::numeric_limits<double>::infinity()), std::nullopt},
      {"short", QVariant::fromValue<short>(101), std::nullopt},
      {"bool", QVariant(true), std::nullopt},
      {"nothing", QVariant(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ToDateOrNull(c.value), c.want) << c.label;
  // TodayTalk also accepts a QVariant and converts it in the same way, so 20240101 talks like New
  // Year's Day, while text it cannot read gives an empty talk.
  EXPECT_EQ(TodayTalk(QVariant(20240101)), TodayTalk(QDate(2024, 1, 1)));
  EXPECT_EQ(TodayTalk(QVariant(QStringLiteral("abc"))), QString());
}

// Only month and day are compared, never the year. A 29 February birthday is greeted in a leap
// year but on neither 28 February nor 1 March in other years, and an invalid birthday is never
// greeted.
TEST(Holidays, BirthdayOnlyOnItsMonthAndDay) {
  const QString talk = u(uR"(\t\u\s[10]\h\s[5]今日は%month月%day日。\w8\n\B%usernameの誕生日\Bです。\w4\w8\u\s[13]ハッピーバースディ。\w4\w8\h\n\n\s[1]お誕生日おめでとうございますっ。\w4\w8\n\s[5]次の一年も良き年でありますようにっ。\w4\w8\u\n\n頑張ってなー。\w8応援してるで～。\e)");
  struct Case {
    QDate today;
    QDate birthday;
    bool greeted;
  } cases[] = {
      {QDate(2026, 9, 22), QDate(1990, 9, 22), true},  {QDate(2026, 9, 23), QDate(1990, 9, 22), false},
      {QDate(2026, 10, 22), QDate(1990, 9, 22), false}, {QDate(2024, 2, 29), QDate(2000, 2, 29), true},
      {QDate(2023, 2, 28), QDate(2000, 2, 29), false}, {QDate(2023, 3, 1), QDate(2000, 2, 29), false},
      {QDate(2026, 9, 22), QDate(), false},
  };
  // The expected talk is the full greeting or an empty QString, with no partial text in between.
  for (const auto& c : cases)
    EXPECT_EQ(mdlHolyday::BirthdayTalk(c.today, c.birthday), c.greeted ? talk : QString())
        << c.today.toString(Qt::ISODate).toStdString();
}
