/*
 * Turns request bytes into text by charset. EUC-JP is rewritten to JIS and then to Shift_JIS,
 * ISO-2022-JP starts at the JIS stage, and the Shift_JIS bytes are read as code page 932. Each
 * stage writes into a zero-filled buffer, and its result is cut at the first zero byte. A failed
 * stage adds its talk and hands on one zero byte, which the next stage also rejects.
 */
#include "charset.h"

#include "platform/codepage.h"
#include "shared/sstp_text.h"

namespace mdlStrConv2Unicode {
namespace {

constexpr char kEsc = 27;
// The character set chosen by the last escape; EucToJis writes an escape only when this state
// changes.
enum ShiftState { kKanji = 1, kAscii = 2, kKana = 3 };

const QString kEucFailure = QStringLiteral(
    u"\\t\\s[3]文字コード変換に失敗しました。\\w4\\w8\\uこのスクリプトは\\CEUC\\Cとして処理したで。\\w4\\w8\\h\\n\\nちなみに、\\w4EUC・JISは\\nEUC→JIS→S-JIS→内部コード変換\\nですので注意。\\e");
const QString kJisFailure = QStringLiteral(
    u"\\t\\s[3]文字コード変換に失敗しました。\\w4\\w8\\uこのスクリプトは\\CJIS\\Cとして処理したで。\\w4\\w8\\h\\n\\nちなみに、\\w4EUC・JISは\\nEUC→JIS→S-JIS→内部コード変換\\nですので注意。\\e");

// With no list the talk is dropped, and only the zero-byte result shows the failure.
void tell(QStringList* failureTalks, const QString& script) {
  if (failureTalks) failureTalks->append(script);
}

// Room for five times the last index plus one, zero-filled: the written text ends at the
// first zero byte. An empty input has no last index and gets no room at all.
QByteArray stageBuffer(qsizetype inputSize) {
  // Three input bytes give (3 - 1) * 5 + 1 = 11 bytes of room; one byte gives 1.
  const qsizetype room = inputSize > 0 ? (inputSize - 1) * 5 + 1 : 0;
  return QByteArray(room, '\0');
}

QByteArray cutAtZero(const QByteArray& buf) {
  const qsizetype zero = buf.indexOf('\0');
  return zero < 0 ? buf : buf.left(zero);
}

// A failed stage hands on a single zero byte, so the stage after it fails as well.
QByteArray orZeroByte(const std::optional<QByteArray>& stage) { return stage ? *stage : QByteArray(1, '\0'); }

// Bytes are read as unsigned, so a lead such as 0x8E is not taken as negative.
uint8_t at(const QByteArray& b, qsizetype i) { return static_cast<uint8_t>(b[i]); }

}  // namespace

std::optional<QByteArray> EucToJis(const QByteArray& bytes) {
  QByteArray buf = stageBuffer(bytes.size());
  qsizetype o = 0;
  // The buffer is sized so that even the worst mix of escapes fits; the check only guards it.
  auto put = [&](uint8_t v) {
    if (o >= buf.size()) return false;
    buf[o++] = static_cast<char>(v);
    return true;
  };
  int s = kAscii;
  qsizetype i = 0;
  const qsizetype n = bytes.size();
  while (i < n) {
    const uint8_t b = at(bytes, i);
    if (b < 0x80) {
      if (s != kAscii && !(put(kEsc) && put('(') && put('J'))) return std::nullopt;
      if (!put(b)) return std::nullopt;
      s = kAscii;
      i += 1;
    } else if (b == 0x8E && i + 1 < n && at(bytes, i + 1) >= 0xA1 && at(bytes, i + 1) <= 0xDF) {
      // Half-width kana: the second byte loses its top bit, so 0xB1 gives 0x31.
      if (s != kKana && !(put(kEsc) && put('(') && put('I'))) return std::nullopt;
      if (!put(at(bytes, i + 1) - 128)) return std::nullopt;
      s = kKana;
      i += 2;
    } else {
      // A lead byte at the end, or one before an ASCII byte, fails the stage.
      if (i + 1 >= n || at(bytes, i + 1) < 0x80) return std::nullopt;
      if (s != kKanji && !(put(kEsc) && put('$') && put('B'))) return std::nullopt;
      if (!put(b - 128) || !put(at(bytes, i + 1) - 128)) return std::nullopt;
      s = kKanji;
      i += 2;
    }
  }
  return cutAtZero(buf);
}

std::optional<QByteArray> JisToSjis(const QByteArray& bytes) {
  QByteArray buf = stageBuffer(bytes.size());
  qsizetype o = 0;
  auto put = [&](int v) {
    // Codes above 255, which large kanji bytes produce, fail the stage instead of wrapping.
    if (v > 255 || o >= buf.size()) return false;
    buf[o++] = static_cast<char>(v);
    return true;
  };
  int s = kAscii;
  qsizetype i = 0;
  const qsizetype n = bytes.size();
  while (i < n) {
    const uint8_t b = at(bytes, i);
    if (b == kEsc) {
      // Missing bytes read as -1, so a cut-off escape matches nothing.
      const int c1 = i + 1 < n ? at(bytes, i + 1) : -1;
      const int c2 = i + 2 < n ? at(bytes, i + 2) : -1;
      if (c1 == '$' && (c2 == 'B' || c2 == '@')) {
        s = kKanji;
        i += 3;
      } else if (c1 == '(' && (c2 == 'J' || c2 == 'B')) {
        s = kAscii;
        i += 3;
      } else if (c1 == '(' && c2 == 'I') {
        s = kKana;
        i += 3;
      } else {
        // An unknown escape drops only the escape byte; what follows is read in the current state.
        i += 1;
      }
    } else if (s == kAscii) {
      if (!put(b)) return std::nullopt;
      i += 1;
    } else if (s == kKana) {
      if (!put(b | 0x80)) return std::nullopt;
      i += 1;
    } else {
      // A kanji byte at the end without its partner fails the stage.
      if (i + 1 >= n) return std::nullopt;
      const int j1 = b;
      const int j2 = at(bytes, i + 1);
      // The even pair 0x24 0x22 gives 0x12 + 0x70 = 0x82 and 0x22 + 0x7D = 0x9F, which is bumped
      // below to 0xA0; the odd pair 0x21 0x21 gives 0x81 0x40.
      int first = j1 % 2 ? (j1 + 1) / 2 + 0x70 : j1 / 2 + 0x70;
      int second = j1 % 2 ? j2 + 0x1F : j2 + 0x7D;
      // Lead bytes jump a gap: j1 = 0x5F gives 0xA0, which is moved to 0xE0.
      if (first >= 0xA0) first += 0x40;
      // Trail bytes skip 0x7F: an odd j1 with j2 = 0x60 gives 0x7F, which is moved to 0x80.
      if (second > 0x7E) second += 1;
      if (!put(first) || !put(second)) return std::nullopt;
      i += 2;
    }
  }
  // Empty input, input of escapes only, or output starting with a zero byte all fail here.
  if (buf.isEmpty() || buf[0] == '\0') return std::nullopt;  // nothing left
  return cutAtZero(buf);
}

QString SjisToText(const QByteArray& bytes) { return platform::fromCp932(bytes); }

QString JisToText(const QByteArray& bytes, QStringList* failureTalks) {
  const std::optional<QByteArray> sjis = JisToSjis(bytes);
  if (!sjis) tell(failureTalks, kJisFailure);
  // On failure, the single zero byte is decoded in place of the text.
  return platform::fromCp932(orZeroByte(sjis));
}

QString EucToText(const QByteArray& bytes, QStringList* failureTalks) {
  const std::optional<QByteArray> jis = EucToJis(bytes);
  if (!jis) tell(failureTalks, kEucFailure);
  // A failed EUC stage hands on a zero byte, which the JIS stage also rejects, so both talks are
  // added.
  return JisToText(orZeroByte(jis), failureTalks);
}

QString Utf8ToText(const QByteArray& bytes) { return platform::fromUtf8(bytes); }

QString DecodeByCharset(const QByteArray& bytes, const QString& charset, QStringList* failureTalks) {
  switch (mdlSSTP::CharsetOfValue(charset)) {
    case mdlSSTP::Charset::Iso2022Jp:
      return JisToText(bytes, failureTalks);
    case mdlSSTP::Charset::EucJp:
      return EucToText(bytes, failureTalks);
    case mdlSSTP::Charset::Utf8:
      return Utf8ToText(bytes);
    case mdlSSTP::Charset::ShiftJis:
      break;
  }
  return SjisToText(bytes);
}

}  // namespace mdlStrConv2Unicode
