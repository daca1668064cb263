#pragma once
// Text rules every file reader and writer of the suite shares: blanks, numbers, dates.
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace text {

// Blanks are the space and the tab; other white space (the full-width space among it) is text.
bool isBlank(QChar c);
QString trimBlanks(QStringView s);
// Spaces (U+0020) alone, as the SSTP text trims its values; tabs stay.
QString trimSpaces(QStringView s);

// The leading numeric part of a text, as the classic Val reads it: blanks anywhere are
// skipped, then a sign, digits, a fraction and an exponent ("&H" and "&O" prefixes read
// hexadecimal and octal). Text that is no number reads as 0.
double leadingNumber(QStringView s);

// The whole text as one decimal number (blanks around it, sign, fraction and exponent
// allowed); nothing when any other character stands in it or it is empty.
std::optional<double> wholeNumber(QStringView s);

// Nearest integer, ties to even; nothing when outside the type's range.
std::optional<int16_t> toInt16(double v);
std::optional<int32_t> toInt32(double v);
double roundHalfEven(double v);

// The leading numeric part rounded and fitted: the fallback when it does not fit.
int16_t readInt16(QStringView s, int16_t fallback);
int32_t readInt32(QStringView s, int32_t fallback);
// Booleans of files: true for any non-zero number.
bool readBool(QStringView s);

// The plain number-to-text conversion: one leading blank when not negative (" 1234").
QString plainNumber(qint64 n);

// Half-width forms of the code page (ASCII, the space, half-width kana with their voiced marks)
// become their full-width forms; everything else stays.
QString fullWidth(const QString& s);

// The number in full-width digits, as talks write dates and counts ("１２").
QString fullWidthDigits(qint64 n);

// First letter of every word upper case, the rest lower case.
QString properCase(QStringView s);

// The short forms of a Japanese desktop: date "yyyy/MM/dd", time "H:mm:ss".
QString shortDate(const QDate& d);
QString shortTime(const QTime& t);
// Reads "yyyy/M/d" (and "yyyy-M-d"), one or two digits for month and day, blanks around;
// nothing when the text is no valid date.
std::optional<QDate> readDate(QStringView s);

}  // namespace text
