/*
 * Pins the number, text and date helpers of text.h case by case. It covers reading a number from
 * the start of a string, strict whole-string parsing, and range-checked rounding to 16 and 32
 * bits. It also covers the blank-trimming, casing and date rules.
 */
#include <gtest/gtest.h>

#include "shared/text.h"

// Blanks between digits are skipped, so "1 2 3" is 123, and reading stops at the first other
// character. &H and &O read hexadecimal and octal, with &HFFFF giving -1. An exponent without
// digits is ignored, and full-width digits are not read at all.
TEST(Text, LeadingNumberReadsTheNumericPrefix) {
  struct Case {
    const char* in;
    double want;
  } cases[] = {
      {"12", 12},      {"  12abc", 12},  {"-3.5x", -3.5},  {"1 2 3", 123},  {"abc", 0},
      {"", 0},         {"+7", 7},        {".5", 0.5},      {"1e3", 1000},   {"2.5e", 2.5},
      {"&H10", 16},    {"&HFFFF", -1},   {"&O17", 15},     {"--1", 0},      {"1.2.3", 1.2},
      {"\t-0", 0},     {"9x9", 9},       {"１２", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(text::leadingNumber(QString::fromUtf8(c.in)), c.want) << c.in;
}

// Surrounding blanks are allowed, but any other leftover text gives no value, including a blank
// between digits.
TEST(Text, WholeNumberRefusesTrailingText) {
  EXPECT_EQ(text::wholeNumber(u" -12.5 "), -12.5);
  EXPECT_EQ(text::wholeNumber(u"3e2"), 300);
  EXPECT_FALSE(text::wholeNumber(u"12abc"));
  EXPECT_FALSE(text::wholeNumber(u""));
  EXPECT_FALSE(text::wholeNumber(u" "));
  EXPECT_FALSE(text::wholeNumber(u"1 2"));
}

// Ties round to the even neighbour before the range check. So 32767.5 becomes 32768 and is
// refused, while -32768.5 becomes -32768 and fits.
TEST(Text, RoundingIsHalfToEvenAndRangeChecked) {
  struct Case {
    double in;
    std::optional<int16_t> want;
  } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {32767.4, 32767},
      {32767.5, std::nullopt}, {-32768.5, -32768}, {-32769, std::nullopt}, {1e300, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(text::toInt16(c.in), c.want) << c.in;
  EXPECT_EQ(text::toInt32(2147483647.0), 2147483647);
  EXPECT_FALSE(text::toInt32(2147483648.0));
  // The default comes back only when the number is out of range. Text with no number reads as 0,
  // which fits.
  EXPECT_EQ(text::readInt16(u"99999", 7), 7);
  EXPECT_EQ(text::readInt16(u"abc", 7), 0);
}

// Any text whose leading number is non-zero is true. A word like "true" reads as 0.
TEST(Text, BooleansAreAnyNonZeroNumber) {
  EXPECT_TRUE(text::readBool(u"-1"));
  EXPECT_TRUE(text::readBool(u"1"));
  EXPECT_TRUE(text::readBool(u"2x"));
  EXPECT_FALSE(text::readBool(u"0"));
  EXPECT_FALSE(text::readBool(u"true"));
}

TEST(Text, PlainNumberHasLeadingBlankWhenNotNegative) {
  EXPECT_EQ(text::plainNumber(1234), QStringLiteral(" 1234"));
  EXPECT_EQ(text::plainNumber(0), QStringLiteral(" 0"));
  EXPECT_EQ(text::plainNumber(-5), QStringLiteral("-5"));
}

// Only ASCII spaces and tabs are trimmed; the ideographic space U+3000 stays.
TEST(Text, TrimBlanksKeepsFullWidthSpace) {
  EXPECT_EQ(text::trimBlanks(u" \tab c\t "), QStringLiteral("ab c"));
  EXPECT_EQ(text::trimBlanks(u"\u3000x\u3000"), QString::fromUtf16(u"\u3000x\u3000"));
}

TEST(Text, TrimSpacesLeavesTabs) {
  EXPECT_EQ(text::trimSpaces(u"  \tvalue\t  "), QStringLiteral("\tvalue\t"));
  EXPECT_EQ(text::trimSpaces(u"   "), QString());
}

TEST(Text, ProperCase) {
  EXPECT_EQ(text::properCase(u"fmo"), QStringLiteral("Fmo"));
  EXPECT_EQ(text::properCase(u"FMO privdir"), QStringLiteral("Fmo Privdir"));
  EXPECT_EQ(text::properCase(u""), QString());
}

// Month and day are zero-padded, while the hour of a time is not.
TEST(Text, ShortDateAndTime) {
  EXPECT_EQ(text::shortDate(QDate(2001, 1, 5)), QStringLiteral("2001/01/05"));
  EXPECT_EQ(text::shortTime(QTime(7, 3, 9)), QStringLiteral("7:03:09"));
  EXPECT_EQ(text::shortTime(QTime(17, 30, 0)), QStringLiteral("17:30:00"));
}

// A date takes slash or dash separators, not a mix, with one- or two-digit month and day and no
// trailing text. Impossible days, a five-digit year and a three-digit month give no date.
TEST(Text, ReadDate) {
  struct Case {
    const char* in;
    QDate want;  // invalid: no date
  } cases[] = {
      {"2001/01/05", QDate(2001, 1, 5)}, {"2001/1/5", QDate(2001, 1, 5)}, {" 1990-12-31 ", QDate(1990, 12, 31)},
      {"2001/02/30", QDate()},           {"2001/1", QDate()},             {"abc", QDate()},
      {"2001/1/5x", QDate()},            {"2001/1-5", QDate()},           {"", QDate()},
      {"20011/1/5", QDate()},            {"2001/100/5", QDate()},
  };
  for (const auto& c : cases) {
    auto d = text::readDate(QString::fromUtf8(c.in));
    if (c.want.isValid()) {
      ASSERT_TRUE(d) << c.in;
      EXPECT_EQ(*d, c.want) << c.in;
    } else {
      EXPECT_FALSE(d) << c.in;
    }
  }
}
