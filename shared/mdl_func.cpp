/*
 * Reads Sakura Script one token at a time. Each call takes a 1-based position and leaves it on the
 * token's last character. The file also holds small splitting and conversion helpers, which
 * SplitKeyValue builds on. bracketed and noArgumentTag serve only the tokenizer and
 * TagTakesNoArgument.
 */
#include "mdl_func.h"

#include "platform/shell.h"
#include "platform/suite_folder.h"
#include "shared/text.h"

namespace mdlFunc {
namespace {

const QString kEnd = QStringLiteral("\\e");

QString digitValue(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? QString(c) : QStringLiteral("0");
}

// With position on the "[" (1-based, script[position-1]): the text up to the next "]" and
// position on it; without a closing bracket the argument is empty and position stays.
bool bracketed(QStringView p, int32_t& q, QString& arg) {
  qsizetype r = p.indexOf(QLatin1Char(']'), q);  // 0-based search from the character after q
  if (r < 0) return false;
  // Example: for \q[ab] with q at 3 (the "["), arg is "ab" and q becomes 6, the "]".
  arg = p.mid(q, r - q).toString();
  q = static_cast<int32_t>(r + 1);
  return true;
}

bool noArgumentTag(QChar second, bool underscore) {
  if (underscore) return second == QLatin1Char('q');
  switch (second.unicode()) {
    case 'h': case 'u': case '0': case '1': case 'c': case 't':
    case '\\': case '[': case 'B': case 'C': case 'U':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TagTakesNoArgument(QStringView tag) {
  if (tag.size() == 2 && tag[0] == QLatin1Char('\\')) return noArgumentTag(tag[1], false);
  if (tag.size() == 3 && tag.startsWith(QLatin1String("\\_"))) return noArgumentTag(tag[2], true);
  return false;
}

ScriptToken ReadScriptToken(QStringView p, int32_t& q) {
  ScriptToken t;
  const int32_t L = static_cast<int32_t>(p.size());
  auto at = [&](int32_t k) { return p[k - 1]; };  // 1-based
  if (q < 0) q = 0;
  ++q;
  if (q > L) {
    t.tag = kEnd;
    return t;
  }
  if (at(q) != QLatin1Char('\\')) {
    t.argument = QString(at(q));
    return t;
  }
  ++q;
  if (q > L) {
    t.tag = kEnd;
    return t;
  }
  // q is on the character after the backslash. q += 3 puts it on the "[", where it stays when no
  // "]" follows.
  if (q + 3 <= L && p.mid(q - 1, 4) == QLatin1String("URL[")) {
    t.tag = QStringLiteral("\\URL");
    q += 3;
    bracketed(p, q, t.argument);
    return t;
  }
  bool underscore = false;
  if (at(q) == QLatin1Char('_')) {
    underscore = true;
    ++q;
    if (q > L) {
      t.tag = kEnd;
      return t;
    }
  }
  const QChar letter = at(q);
  t.tag = underscore ? QStringLiteral("\\_") + letter : QStringLiteral("\\") + letter;
  // A tag on the script's last character has no argument.
  if (q == L) return t;
  const QChar c = at(q + 1);
  // Tags listed in noArgumentTag end here whatever follows, so after \h a following [x] is read as
  // plain characters.
  if (noArgumentTag(letter, underscore)) return t;
  const bool open = c == QLatin1Char('[');
  if (!underscore) {
    switch (letter.unicode()) {
      case 'w':
        // One character is always consumed: \w5 gives "5", and \wx gives "0".
        t.argument = digitValue(c);
        ++q;
        return t;
      case 's':
        // \s3 becomes tag "\s_" with "3". \s[10] stays "\s" with "10". \s[ with no "]" gives "0"
        // and leaves q on the "[".
        if (!open) {
          t.tag = QStringLiteral("\\s_");
          t.argument = digitValue(c);
          ++q;
          return t;
        }
        ++q;
        if (!bracketed(p, q, t.argument)) t.argument = QStringLiteral("0");
        return t;
      case 'q':
        if (open) {
          ++q;
          bracketed(p, q, t.argument);
          return t;
        }
        // The old form \qN[title][id]: N is any one character.
        ++q;
        // Example: \q0[t][i] takes both pairs as "t][i" and turns the first "][" into a comma,
        // giving "t,i" with q on the last "]". Without a second "]" the argument is empty and q
        // stays on the "[". Text with no "][", as in \q0[a]b], also gives an empty argument.
        if (q + 1 <= L && at(q + 1) == QLatin1Char('[')) {
          ++q;
          qsizetype first = p.indexOf(QLatin1Char(']'), q - 1);
          qsizetype second = first < 0 ? -1 : p.indexOf(QLatin1Char(']'), first + 1);
          if (second >= 0) {
            QString arg = p.mid(q, second - q).toString();
            q = static_cast<int32_t>(second + 1);
            qsizetype j = arg.indexOf(QLatin1String("]["));
            t.argument = j < 0 ? QString() : arg.replace(j, 2, QLatin1Char(','));
          }
        }
        return t;
      default:
        break;
    }
  }
  // Any other tag, with or without the underscore, takes a bracketed argument when "[" follows;
  // otherwise it is only the tag.
  if (open) {
    ++q;
    bracketed(p, q, t.argument);
  }
  return t;
}

SplitResult SplitAtFirst(const QString& text, const QString& separator) {
  SplitResult r;
  // An empty separator counts as not found.
  qsizetype i = separator.isEmpty() ? -1 : text.indexOf(separator);
  if (i < 0) {
    r.right = text;
    return r;
  }
  r.found = true;
  r.left = text.left(i);
  r.right = text.mid(i + separator.size());
  return r;
}

SplitResult SplitAtDelimiter(const QString& text, QChar delimiter, bool fromEnd) {
  SplitResult r;
  // Example: a=b=c splits as "a" and "b=c", or from the end as "a=b" and "c".
  qsizetype i = fromEnd ? text.lastIndexOf(delimiter, -1, Qt::CaseInsensitive) : text.indexOf(delimiter, 0, Qt::CaseInsensitive);
  if (i < 0) {
    r.left = text;
    return r;
  }
  r.found = true;
  r.left = text.left(i);
  r.right = text.mid(i + 1);
  return r;
}

KeyValue SplitKeyValue(QString& line) {
  line = text::trimBlanks(line);
  SplitResult s = SplitAtDelimiter(line, QLatin1Char('='));
  KeyValue kv{s.left, s.right};
  // Both name= and name end here with an empty key and the whole trimmed line as the value, which
  // still loses its outer quotes below.
  if (kv.value.isEmpty()) {
    kv.key.clear();
    kv.value = line;
  }
  if (kv.value.startsWith(QLatin1Char('"'))) kv.value.remove(0, 1);
  if (kv.value.endsWith(QLatin1Char('"'))) kv.value.chop(1);
  return kv;
}

int16_t ToIntOr(const QString& t, int16_t fallback) {
  auto v = text::wholeNumber(t);
  if (!v) return fallback;
  return text::toInt16(*v).value_or(fallback);
}

QDate ToDateOr(const QString& t) { return text::readDate(t).value_or(QDate(2001, 1, 1)); }

bool OpenWithShell(const QString& pathOrAddress) {
  if (pathOrAddress.size() < 5) return false;
  platform::openWithDesktop(pathOrAddress, platform::suiteFolder());
  return true;
}

}  // namespace mdlFunc
