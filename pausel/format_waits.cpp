#include "format_waits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "shared/mdl_func.h"
#include "shared/text.h"

namespace mdlFunc {
namespace {

// Waits saturate at the ends of the 32-bit range instead of wrapping into nonsense.
int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  v = text::roundHalfEven(v);
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

bool isBlank(QChar c) { return c == u'　' || c == u' '; }

// Small kana, the ideographic comma and full stop, "！" and "？" take no beat of their own.
// A Japanese desktop compares them without regard to width and kana type, so their
// half-width forms belong here too.
bool isFree(QChar c) {
  switch (c.unicode()) {
    case u'ぁ': case u'ぃ': case u'ぅ': case u'ぇ': case u'ぉ': case u'ゃ': case u'ゅ': case u'ょ': case u'っ':
    case u'ァ': case u'ィ': case u'ゥ': case u'ェ': case u'ォ': case u'ャ': case u'ュ': case u'ョ': case u'ッ':
    case u'、': case u'。': case u'！': case u'？':
    case u'ｧ': case u'ｨ': case u'ｩ': case u'ｪ': case u'ｫ': case u'ｬ': case u'ｭ': case u'ｮ': case u'ｯ':
    case u'､': case u'｡': case u'!': case u'?':
      return true;
    default:
      return false;
  }
}

// A closing bracket as the same comparison sees it: the full-width one counts as well.
qsizetype closingBracket(const QString& s) {
  for (qsizetype i = 0; i < s.size(); ++i)
    if (s[i] == u']' || s[i] == u'］') return i;
  return -1;
}

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void appendWaitTag(QString& out, int32_t ms) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, ms).ptr;
  out += QLatin1String("\\_w[");
  out += QLatin1String(digits, end - digits);
  out += QLatin1Char(']');
}

// A copied tag written so that the viewer reads it back as the same token. The one-digit
// surface form comes from the tokenizer as "\s_" and goes back as "\s" and its digit. Without
// its brackets an empty "\s", "\q" or "\URL" would take the next characters as its argument,
// so those keep "[]". True when the tag went out bare and would still take a "[" right after
// it as its argument.
bool appendTag(QString& out, const ScriptToken& t) {
  if (t.tag == QLatin1String("\\s_")) {
    out += QLatin1String("\\s") + t.argument;
    return false;
  }
  out += t.tag;
  const bool bracketsAlways =
      t.tag == QLatin1String("\\s") || t.tag == QLatin1String("\\q") || t.tag == QLatin1String("\\URL");
  if (!t.argument.isEmpty() || bracketsAlways) {
    out += QLatin1Char('[') + t.argument + QLatin1Char(']');
    return false;
  }
  return !TagTakesNoArgument(t.tag);
}

}  // namespace

QString FormatWaits(const QString& source, int32_t W) {
  const QString text = text::trimSpaces(source);
  if (text.isEmpty()) return {};
  QString out;
  out.reserve(text.size() * 4);
  int32_t position = 0;
  if (text.startsWith(QLatin1Char('['))) {
    const qsizetype close = closingBracket(text);
    if (close >= 0) {
      out += text.left(close + 1);
      position = static_cast<int32_t>(close + 1);
    }
  }
  out += QLatin1String("\\_q");

  int32_t P = 0;  // wait owed after the last character written
  int32_t B = 0;  // how far the result runs behind the source's own timing
  bool H = false;
  bool Q = false;
  const double halfW = W / 2.0;
  // Where a bare tag that would read a following "[" as its argument ends in `out`, and where a
  // copied "\U" ends.
  qsizetype openTagEnd = -1;
  qsizetype uTagEnd = -1;
  const qsizetype rounds = text.size() + 1;
  for (qsizetype i = 0; i < rounds; ++i) {
    // A plain character is the token the tokenizer would give; taking it here saves building
    // a text for every character of a long lyrics file.
    QChar c;
    if (position >= 0 && position < text.size() && text[position] != u'\\') {
      c = text[position++];
    } else {
      const ScriptToken t = ReadScriptToken(text, position);
      if (t.tag.isEmpty()) {
        c = t.argument.isEmpty() ? QChar() : t.argument.front();
      } else if (t.tag == QLatin1String("\\e")) {
        out += QLatin1String("\\e");
        break;
      } else if (t.tag == QLatin1String("\\_q")) {
        Q = !Q;
        continue;
      } else if (t.tag == QLatin1String("\\w") || t.tag == QLatin1String("\\_w")) {
        const double value = text::leadingNumber(t.argument);
        int32_t T = saturate(t.tag == QLatin1String("\\w") ? value * 50.0 : value);
        if (P > 0) {
          T = saturate(int64_t(T) + P);
          P = 0;
        }
        if (B < T) {
          T = saturate(int64_t(T) - B);
          B = 0;
          appendWaitTag(out, T);
        } else {
          B = saturate(int64_t(B) - T);
        }
        continue;
      } else {
        if (appendTag(out, t)) openTagEnd = out.size();
        if (t.tag == QLatin1String("\\U")) uTagEnd = out.size();
        continue;
      }
    }

    if (isBlank(c) || isFree(c)) {
      out += c;
      if (!Q) B = saturate(int64_t(B) - 50);
    } else if (c == u'\t') {
      out += c;
    } else if (c == u'～') {
      P = saturate(int64_t(P) + W);
      B = saturate(int64_t(B) + W);
      if (!Q) B = saturate(int64_t(B) - 50);
    } else if (c == u'-' && P == W) {
      P = saturate(P - halfW);
      B = saturate(B - halfW);
      H = true;
    } else {
      if (P > 0) {
        appendWaitTag(out, P);
        P = 0;
      }
      if (H) {
        P = saturate(P + halfW);
        B = saturate(B + halfW);
        H = false;
      } else {
        P = saturate(int64_t(P) + W);
        B = saturate(int64_t(B) + W);
      }
      // A source wait or quick tag that stood between a tag and the text is gone, so the two
      // could now read as one: a bracket after a bare tag stays text behind an empty argument,
      // and "\U" before "RL[" stays itself behind a quick mode switched off and on again.
      if (c == u'[') {
        if (out.size() == openTagEnd) out += QLatin1String("[]");
        if (uTagEnd >= 0 && out.size() == uTagEnd + 2 && QStringView(out).sliced(uTagEnd) == QLatin1String("RL"))
          out.insert(uTagEnd, QLatin1String("\\_q\\_q"));
      }
      out += c;
      // A character beyond the 16-bit range comes as two halves; a wait between them would
      // break it.
      if (c.isHighSurrogate() && position < text.size() && text[position].isLowSurrogate()) out += text[position++];
      if (!Q) B = saturate(int64_t(B) - 50);
    }
  }
  return out;
}

WaitBox NormaliseWaitBox(const QString& boxText) {
  const double v = text::leadingNumber(boxText);
  WaitBox r;
  r.text = QString::number(v, 'g', 15);
  r.W = saturate(v);
  return r;
}

QString FormatLine(const QString& line, int32_t W) {
  if (!line.startsWith(QLatin1Char('['))) return line;
  return FormatWaits(text::trimSpaces(line), W);
}

QStringList SplitAtLineEnds(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
    if (lf < 0) {
      lines << text.mid(start);
      break;
    }
    qsizetype end = (lf > start && text[lf - 1] == u'\r') ? lf - 1 : lf;
    lines << text.mid(start, end - start);
    start = lf + 1;
  }
  return lines;
}

}  // namespace mdlFunc
