/*
 * Implements the suite's shared text rules: trimming blanks, reading numbers the way the classic
 * Val does, parsing a whole text strictly as one number, rounding to integers that fit, converting
 * to full-width forms, proper case, and short date and time forms. leadingNumber and wholeNumber
 * both run scanDecimal. The first skips blanks and line ends anywhere inside the number; the
 * second skips nothing inside it. The integer readers round the result and fall back when it does
 * not fit.
 */
#include "text.h"

#include <cmath>
#include <limits>

namespace text {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Moves both ends inward past spaces and tabs only; an all-blank text gives an empty string.
QString trimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.mid(b, e - b).toString();
}

QString trimSpaces(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return s.mid(b, e - b).toString();
}

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// leadingNumber also skips CR and LF, so "1\r\n2" reads as 12.
bool isValSkip(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Scans a decimal number from i, skipping characters for which skip() holds; returns the
// value and leaves i after the last character used. `digits` tells whether any digit was seen.
template <class Skip>
double scanDecimal(QStringView s, qsizetype& i, bool& digits, Skip skip) {
  // Past the end, at() gives a null character, which matches no digit, sign or letter. Every loop
  // below therefore stops there without its own bounds check.
  auto at = [&](qsizetype k) { return k < s.size() ? s[k] : QChar(); };
  auto skipAll = [&]() {
    while (i < s.size() && skip(s[i])) ++i;
  };
  std::string buf;
  skipAll();
  // A plus sign is dropped and a minus kept. The blanks after it are skipped, so "- 5" reads as -5
  // when the skipper accepts blanks.
  if (at(i) == QLatin1Char('+') || at(i) == QLatin1Char('-')) {
    if (at(i) == QLatin1Char('-')) buf += '-';
    ++i;
    skipAll();
  }
  digits = false;
  while (isDigit(at(i))) {
    buf += static_cast<char>(at(i).unicode());
    digits = true;
    ++i;
    skipAll();
  }
  // A point with no digit on either side is not part of the number: i goes back to it, so "."
  // reads as 0 with no digits seen.
  if (at(i) == QLatin1Char('.')) {
    qsizetype save = i;
    ++i;
    skipAll();
    bool frac = false;
    std::string f = ".";
    while (isDigit(at(i))) {
      f += static_cast<char>(at(i).unicode());
      frac = true;
      ++i;
      skipAll();
    }
    if (frac || digits) {
      buf += f;
      digits = digits || frac;
    } else {
      i = save;
    }
  }
  if (digits) {
    QChar e = at(i).toUpper();
    // D is taken as an exponent mark like E, so "1D3" reads as 1000.
    if (e == QLatin1Char('E') || e == QLatin1Char('D')) {
      qsizetype save = i;
      ++i;
      skipAll();
      std::string x = "e";
      if (at(i) == QLatin1Char('+') || at(i) == QLatin1Char('-')) {
        x += static_cast<char>(at(i).unicode());
        ++i;
        skipAll();
      }
      bool ex = false;
      while (isDigit(at(i))) {
        // The exponent text keeps at most seven characters ("e", the sign and digits). Further
        // digits are consumed but dropped.
        if (x.size() < 8) x += static_cast<char>(at(i).unicode());
        ex = true;
        ++i;
        skipAll();
      }
      // An exponent mark without digits is left unread, so "12E" reads as 12 and i stays on the E.
      if (ex)
        buf += x;
      else
        i = save;
    }
  }
  // Without any digit the value is 0, whatever sign or point was passed.
  if (!digits) return 0;
  return std::strtod(buf.c_str(), nullptr);
}

}  // namespace

double leadingNumber(QStringView s) {
  qsizetype i = 0;
  while (i < s.size() && isValSkip(s[i])) ++i;
  // Any other letter after "&" falls through to the decimal scan, which stops at the "&" and gives
  // 0.
  if (i + 1 < s.size() && s[i] == QLatin1Char('&')) {
    QChar k = s[i + 1].toUpper();
    int base = k == QLatin1Char('H') ? 16 : k == QLatin1Char('O') ? 8 : 0;
    if (base) {
      // Sixteen hex digits fill all 64 bits: unsigned arithmetic, read back as signed.
      quint64 u = 0;
      int n = 0;
      for (i += 2; i < s.size() && n < 16; ++i) {
        if (isValSkip(s[i])) continue;
        int d = QChar(s[i]).toUpper().unicode();
        // A character that is no digit of the base maps to 99, or to a value at least the base,
        // and ends the number. Blanks between digits are skipped and do not count toward the
        // sixteen.
        d = (d >= '0' && d <= '9') ? d - '0' : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : 99;
        if (d >= base) break;
        u = u * base + static_cast<quint64>(d);
        ++n;
      }
      qint64 v = static_cast<qint64>(u);
      // Like the classic reader, four hex digits are a 16-bit value.
      if (base == 16 && n <= 4 && v > 0x7FFF) v -= 0x10000;
      return static_cast<double>(v);
    }
  }
  bool digits = false;
  return scanDecimal(s, i, digits, isValSkip);
}

// Only spaces and tabs may stand around the number, and none may stand inside it. "1 2" stops
// after the 1 and fails the end check; an empty or sign-only text has no digits.
std::optional<double> wholeNumber(QStringView s) {
  qsizetype i = 0;
  bool digits = false;
  auto never = [](QChar) { return false; };
  while (i < s.size() && isBlank(s[i])) ++i;
  double v = scanDecimal(s, i, digits, never);
  while (i < s.size() && isBlank(s[i])) ++i;
  if (!digits || i != s.size()) return std::nullopt;
  return v;
}

// nearbyint follows the current rounding mode, which by default rounds ties to even: 2.5 gives 2
// and 3.5 gives 4.
double roundHalfEven(double v) { return std::nearbyint(v); }

template <class T>
static std::optional<T> fitted(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  // The range is checked after rounding, so toInt16(32767.4) gives 32767 but 32767.5 rounds to
  // 32768 and gives nothing. NaN and infinities give nothing as well.
  double r = roundHalfEven(v);
  if (r < static_cast<double>(std::numeric_limits<T>::min()) || r > static_cast<double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(r);
}

std::optional<int16_t> toInt16(double v) { return fitted<int16_t>(v); }
std::optional<int32_t> toInt32(double v) { return fitted<int32_t>(v); }

int16_t readInt16(QStringView s, int16_t fallback) { return toInt16(leadingNumber(s)).value_or(fallback); }
int32_t readInt32(QStringView s, int32_t fallback) { return toInt32(leadingNumber(s)).value_or(fallback); }
// Nothing is rounded here: "0.4" is true, "&HFFFF" (-1) is true, and text that is no number is
// false.
bool readBool(QStringView s) { return leadingNumber(s) != 0; }

QString plainNumber(qint64 n) {
  QString t = QString::number(n);
  // 5 gives " 5" and -5 gives "-5".
  return n < 0 ? t : QLatin1Char(' ') + t;
}

QString fullWidth(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size();) {
    const char16_t u = s[i].unicode();
    // The space becomes the ideographic space. Each printable ASCII character moves by a fixed
    // offset into the full-width block, '!' to U+FF01 and '~' to U+FF5E.
    if (u == u' ') {
      out += QChar(u'　');
      ++i;
    } else if (u > 0x20 && u < 0x7F) {
      out += QChar(static_cast<char16_t>(u - 0x21 + 0xFF01));
      ++i;
    } else if (u >= 0xFF61 && u <= 0xFF9F) {
      // A whole run of half-width kana is normalized at once, so that a voiced mark can join the
      // kana before it.
      qsizetype end = i;
      while (end < s.size() && s[end].unicode() >= 0xFF61 && s[end].unicode() <= 0xFF9F) ++end;
      // Compatibility composition joins a kana with its voiced mark; a mark left alone becomes
      // the spacing form.
      QString kana = s.mid(i, end - i).normalized(QString::NormalizationForm_KC);
      kana.replace(QChar(0x3099), QChar(0x309B));
      kana.replace(QChar(0x309A), QChar(0x309C));
      out += kana;
      i = end;
    } else {
      out += s[i];
      ++i;
    }
  }
  return out;
}

QString fullWidthDigits(qint64 n) {
  QString s = QString::number(n);
  for (QChar& c : s)
    if (c >= u'0' && c <= u'9') c = QChar(c.unicode() - u'0' + u'０');
  return s;
}

QString properCase(QStringView s) {
  QString out;
  out.reserve(s.size());
  // start is set at the beginning and after white space, and only a letter clears it. Digits and
  // punctuation keep it, so "1st" gives "1St" and "o'neil" gives "O'neil".
  bool start = true;
  for (QChar c : s) {
    if (c.isLetter()) {
      out += start ? c.toUpper() : c.toLower();
      start = false;
    } else {
      out += c;
      if (c.isSpace()) start = true;
    }
  }
  return out;
}

// An invalid date or time gives an empty text.
QString shortDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }
QString shortTime(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("H:mm:ss")) : QString(); }

std::optional<QDate> readDate(QStringView s) {
  const QString t = trimBlanks(s);
  int parts[3] = {0, 0, 0};
  int k = 0, len = 0;
  QChar sep;
  for (QChar c : t) {
    if (isDigit(c)) {
      // The year takes up to four digits, and month and day up to two; one digit more fails at
      // once.
      if (++len > (k == 0 ? 4 : 2)) return std::nullopt;
      parts[k] = parts[k] * 10 + (c.unicode() - '0');
    } else if ((c == QLatin1Char('/') || c == QLatin1Char('-')) && k < 2 && len > 0 && (sep.isNull() || c == sep)) {
      sep = c;
      ++k;
      len = 0;
    } else {
      return std::nullopt;
    }
  }
  // Exactly three parts are needed with the last one not empty, so a trailing separator fails.
  if (k != 2 || len == 0) return std::nullopt;
  QDate d(parts[0], parts[1], parts[2]);
  // QDate checks month lengths and leap years. A year below 100 is refused even when the date is
  // valid.
  if (!d.isValid() || parts[0] < 100) return std::nullopt;
  return d;
}

}  // namespace text
