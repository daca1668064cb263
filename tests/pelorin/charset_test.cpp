/*
 * Checks the Japanese charset decoders: EucToJis and JisToSjis rewrite bytes one stage at a time,
 * Utf8ToText decodes UTF-8, and DecodeByCharset picks a route from the charset name it is given.
 * Most inputs are made by platform::iconvConvert from the code page 932 form of a string, so each
 * route is compared against the system converter's bytes for the same text. A failing rewrite
 * stage adds its talk, kEucTalk or kJisTalk, to the fixture's talks list, and tests check both the
 * returned text and what was told. The byte converters return an empty optional on failure, which
 * hex prints as "(failed)".
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include "pelorin/sstp/charset.h"
#include "platform/codepage.h"

using namespace mdlStrConv2Unicode;

namespace {

// Expected talk when the EUC-JP stage fails; compared for exact equality with what DecodeByCharset
// adds to talks, so any change in the decoder's wording has to be made here too.
const QString kEucTalk = QStringLiteral(
    u"\\t\\s[3]文字コード変換に失敗しました。\\w4\\w8\\uこのスクリプトは\\CEUC\\Cとして処理したで。\\w4\\w8\\h\\n\\nちなみに、\\w4EUC・JISは\\nEUC→JIS→S-JIS→内部コード変換\\nですので注意。\\e");
// Talk for a failed JIS stage; it differs from kEucTalk only in the name between the \\C marks.
const QString kJisTalk = QStringLiteral(
    u"\\t\\s[3]文字コード変換に失敗しました。\\w4\\w8\\uこのスクリプトは\\CJIS\\Cとして処理したで。\\w4\\w8\\h\\n\\nちなみに、\\w4EUC・JISは\\nEUC→JIS→S-JIS→内部コード変換\\nですので注意。\\e");

// A request as a client writes it, with Japanese text, half-width katakana and ASCII.
const QString kRequest = QStringLiteral(
    u"SEND SSTP/1.4\r\nSender: 歌詞プレイヤー\r\nScript: \\h\\s[0]今日は晴れです。\\nｶﾀｶﾅもＯＫ！\\w8\\u\\s[10]へえ。\\e\r\n"
    u"HWnd: 1234\r\nCharset: %1\r\n\r\n");

// Each int is cast to char on its own, so a case list can mix raw values above 0x7F with character
// literals and with 27 for ESC.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}

// An empty QByteArray prints as an empty string while a failure prints "(failed)", so an empty
// success and a failure never compare equal.
std::string hex(const std::optional<QByteArray>& b) { return b ? b->toHex(' ').toStdString() : "(failed)"; }
std::string units(const QString& s) {
  std::string out;
  // Each UTF-16 code unit becomes four hex digits and a space, so a lone NUL, U+FFFD and surrogate
  // halves show up in failure messages and a one-NUL string differs from an empty one.
  for (QChar c : s) out += QString::number(c.unicode(), 16).rightJustified(4, '0').toStdString() + ' ';
  return out;
}

// Bytes of `text` in `charset`, made by the system converter from the code page 932 form.
QByteArray encoded(const QString& text, const char* charset) {
  QByteArray out;
  // The text goes to code page 932 bytes first, then iconv recodes them from CP932 into the target
  // charset; a failed conversion is reported with the charset name, but the call's output is still
  // returned.
  EXPECT_TRUE(platform::iconvConvert("CP932", charset, platform::toCp932(text), out)) << charset;
  return out;
}

// Each test gets a fresh, empty talks list to hand to the decoders as the place where they put
// what the user should be told.
class Charset : public ::testing::Test {
 protected:
  // What the decoders gave to tell the user.
  QStringList talks;
};

TEST_F(Charset, EucToJisRewritesEachKindOfCharacter) {
  struct Case {
    const char* name;
    QByteArray in;
    std::optional<QByteArray> out;
  };
  const Case cases[] = {
      {"two hiragana, then ASCII", bytes({0xA4, 0xA2, 0xA4, 0xA4, 'a', 'b'}),
       bytes({27, '$', 'B', 0x24, 0x22, 0x24, 0x24, 27, '(', 'J', 'a', 'b'})},
      {"half-width katakana", bytes({0x8E, 0xB1}), bytes({27, '(', 'I', 0x31})},
      {"kana, kanji, kana again", bytes({0x8E, 0xB1, 0x8E, 0xB2, 0xB4, 0xC1, 0x8E, 0xB3}),
       bytes({27, '(', 'I', 0x31, 0x32, 27, '$', 'B', 0x34, 0x41, 27, '(', 'I', 0x33})},
      {"0x8E before a byte outside the kana range is a two-byte character", bytes({0x8E, 0xE0}),
       bytes({27, '$', 'B', 0x0E, 0x60})},
      {"ASCII only stays as it is", QByteArray("Script: a"), QByteArray("Script: a")},
      {"a zero byte ends the text", QByteArray("ab\0cd", 5), QByteArray("ab")},
      {"a zero byte first leaves nothing, without failing", QByteArray("\0a", 2), QByteArray()},
      {"a second byte 0x80 becomes zero and ends the text", bytes({'a', 0xA4, 0x80, 'b'}), bytes({'a', 27, '$', 'B', 0x24})},
      {"empty", QByteArray(), QByteArray()},
      {"lead byte cut at the end", bytes({'a', 0xA4}), std::nullopt},
      {"0x8E cut at the end", bytes({'a', 0x8E}), std::nullopt},
      {"second byte below 0x80", bytes({0xA4, 'a'}), std::nullopt},
  };
  // EucToJis takes no talks list, so these cases only check bytes.
  for (const Case& c : cases) EXPECT_EQ(hex(EucToJis(c.in)), hex(c.out)) << c.name;
}

TEST_F(Charset, JisToSjisFollowsTheEscapes) {
  struct Case {
    const char* name;
    QByteArray in;
    std::optional<QByteArray> out;
  };
  // An unknown escape keeps the bytes after ESC as plain text, and a trailing ESC is dropped;
  // neither one fails the conversion.
  const Case cases[] = {
      {"kanji escape ESC $ B", bytes({27, '$', 'B', 0x24, 0x22, 27, '(', 'B', 'x'}), bytes({0x82, 0xA0, 'x'})},
      {"kanji escape ESC $ @ reads the same", bytes({27, '$', '@', 0x24, 0x22, 27, '(', 'J', 'x'}), bytes({0x82, 0xA0, 'x'})},
      {"odd and even first bytes", bytes({27, '$', 'B', 0x34, 0x41, 0x3B, 0x7A}), bytes({0x8A, 0xBF, 0x8E, 0x9A})},
      {"first byte moved past 0xA0", bytes({27, '$', 'B', 0x5F, 0x21}), bytes({0xE0, 0x40})},
      {"ending in kanji state needs no closing escape", bytes({'a', 27, '$', 'B', 0x24, 0x22}), bytes({'a', 0x82, 0xA0})},
      {"half-width katakana", bytes({27, '(', 'I', 0x31, 0x5F, 27, '(', 'B', 'a'}), bytes({0xB1, 0xDF, 'a'})},
      {"unknown escape loses only ESC", bytes({'a', 27, '(', 'Z', 'b'}), QByteArray("a(Zb")},
      {"ESC at the very end is skipped", bytes({'a', 27}), QByteArray("a")},
      {"a zero byte ends the text", QByteArray("ab\0cd", 5), QByteArray("ab")},
      {"a zero byte in kanji state is half of a pair", bytes({27, '$', 'B', 0x00, 0x21}), bytes({0x70, 0x9F})},
      {"kanji pair cut at the end", bytes({27, '$', 'B', 0x24, 0x22, 0x24}), std::nullopt},
      {"first byte above 255", bytes({27, '$', 'B', 0xFF, 0x21}), std::nullopt},
      {"second byte above 255", bytes({27, '$', 'B', 0x24, 0xFF}), std::nullopt},
      {"only escapes leave nothing", bytes({27, '$', 'B', 27, '(', 'B'}), std::nullopt},
      {"a zero byte first leaves nothing", QByteArray("\0a", 2), std::nullopt},
      {"a single zero byte", QByteArray(1, '\0'), std::nullopt},
      {"empty", QByteArray(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(JisToSjis(c.in)), hex(c.out)) << c.name;
}

// Round-trips the whole request through DecodeByCharset for each charset name; the expected result
// is the exact string that was encoded, Charset header included. No route may tell anything.
TEST_F(Charset, RealTextSurvivesEveryRoute) {
  // glibc's ISO-2022-JP has no half-width katakana; its ISO-2022-JP-3 writes them with ESC ( I.
  struct Case {
    const char* charset;
    const char* encoder;
  };
  const Case cases[] = {{"EUC-JP", "EUC-JP"}, {"ISO-2022-JP", "ISO-2022-JP-3"}, {"UTF-8", "UTF-8"}, {"Shift_JIS", "CP932"}};
  for (const Case& c : cases) {
    // The request's own Charset header names the charset under test, so the header itself has to
    // survive decoding.
    const QString request = kRequest.arg(QLatin1String(c.charset));
    const QByteArray in = encoded(request, c.encoder);
    EXPECT_EQ(DecodeByCharset(in, QLatin1String(c.charset), &talks), request) << c.charset;
  }
  const QString plain = QStringLiteral(u"漢字とひらがな、カタカナ。ABC 123\r\n");
  // JisToText and EucToText also take the talks list. plain has no half-width kana, so the plain
  // ISO-2022-JP encoder can write it.
  EXPECT_EQ(JisToText(encoded(plain, "ISO-2022-JP"), &talks), plain);
  EXPECT_EQ(EucToText(encoded(plain, "EUC-JP"), &talks), plain);
  EXPECT_TRUE(talks.isEmpty()) << talks.join('\n').toStdString();
}

// Follows one half-width katakana through each stage: EUC 0x8E 0xB1, then JIS ESC ( I 0x31, then
// the single Shift_JIS byte 0xB1. The ASSERTs stop the test before *jis could dereference a failed
// result. EucToText is called here without a talks list.
TEST_F(Charset, EucHalfWidthKatakanaBecomesItsShiftJisByte) {
  const QByteArray euc = encoded(QStringLiteral(u"ｱ"), "EUC-JP");
  ASSERT_EQ(euc, bytes({0x8E, 0xB1}));
  const std::optional<QByteArray> jis = EucToJis(euc);
  ASSERT_EQ(hex(jis), hex(bytes({27, '(', 'I', 0x31})));
  EXPECT_EQ(hex(JisToSjis(*jis)), hex(bytes({0xB1})));
  EXPECT_EQ(EucToText(euc), QStringLiteral(u"ｱ"));
}

// A cut payload makes DecodeByCharset return a single NUL and tell the failure, so nothing of the
// request is kept, not even its HWnd header. The cut points are taken from real encodings of the
// request.
TEST_F(Charset, CutPayloadsTellTheTalkAndLoseTheRequest) {
  struct Case {
    const char* name;
    QByteArray in;
    const char* charset;
    QStringList talks;
  };
  // The trailing two-character text puts double-byte characters at the very end, so dropping the
  // last EUC byte cuts a character in half.
  const QString request = kRequest.arg(QLatin1String("x")) + QStringLiteral(u"末尾");
  const QByteArray euc = encoded(request, "EUC-JP");
  const QByteArray jis = encoded(request, "ISO-2022-JP-3");
  // ISO-2022-JP ends with ESC ( B; one byte before it the last kanji pair is cut in half.
  const QByteArray jisCut = jis.left(jis.size() - 4);
  const Case cases[] = {
      // The failed EUC stage hands a zero byte on, so the JIS stage fails after it.
      {"EUC-JP cut inside its last character", euc.left(euc.size() - 1), "EUC-JP", {kEucTalk, kJisTalk}},
      {"EUC-JP byte 0xA4 at the very end", QByteArray("HWnd: 1\r\n") + bytes({0xA4}), "EUC-JP", {kEucTalk, kJisTalk}},
      {"ISO-2022-JP cut inside a kanji pair", jisCut, "ISO-2022-JP", {kJisTalk}},
      {"ISO-2022-JP of escapes only", bytes({27, '$', 'B', 27, '(', 'B'}), "ISO-2022-JP", {kJisTalk}},
  };
  for (const Case& c : cases) {
    // DecodeByCharset adds to talks and the expected list is compared exactly, so each case starts
    // with it empty.
    talks.clear();
    const QString text = DecodeByCharset(c.in, QLatin1String(c.charset), &talks);
    EXPECT_EQ(talks, c.talks) << c.name;
    // Comparing code units makes a one-NUL result differ from an empty string.
    EXPECT_EQ(units(text), units(QString(QChar(u'\0')))) << c.name;
    EXPECT_FALSE(text.contains(QLatin1String("HWnd:"))) << c.name;
  }
}

// A zero byte stops output on the EUC-JP and ISO-2022-JP routes. On the UTF-8 route and on the
// code page 932 route, which an empty charset name selects, the NUL and everything after it are
// kept. No route tells anything.
TEST_F(Charset, ZeroBytesEndOnlyTheRewritingRoutes) {
  const QString before = QStringLiteral(u"Script: あいう");
  const QString after = QStringLiteral(u"\r\nHWnd: 1\r\n");
  struct Case {
    const char* charset;
    const char* encoder;
    bool endsAtZero;
  };
  const Case cases[] = {
      {"EUC-JP", "EUC-JP", true}, {"ISO-2022-JP", "ISO-2022-JP", true}, {"UTF-8", "UTF-8", false}, {"", "CP932", false}};
  for (const Case& c : cases) {
    // The NUL is added as a raw byte between two halves that are encoded separately, so the
    // encoder never sees it.
    const QByteArray in = encoded(before, c.encoder) + QByteArray(1, '\0') + encoded(after, c.encoder);
    const QString want = c.endsAtZero ? before : before + QChar(u'\0') + after;
    EXPECT_EQ(units(DecodeByCharset(in, QLatin1String(c.charset), &talks)), units(want)) << c.charset;
  }
  EXPECT_TRUE(talks.isEmpty());
}

// Utf8ToText keeps valid sequences up to U+10FFFF and writes values above U+FFFF as surrogate
// pairs. Complete sequences in forbidden forms (overlong, surrogate, beyond U+10FFFF) each become
// one U+FFFD. Bytes that start or continue no complete sequence are dropped, so overlong CR and LF
// never become line ends. Zero bytes pass through as U+0000.
TEST_F(Charset, Utf8DecoderKeepsWhatIsValidReplacesForgedFormsAndDropsTheRest) {
  struct Case {
    const char* name;
    QByteArray in;
    QString out;
  };
  const Case cases[] = {
      {"two-byte é", bytes({0xC3, 0xA9}), QStringLiteral(u"é")},
      {"three-byte あ", bytes({0xE3, 0x81, 0x82}), QStringLiteral(u"あ")},
      {"emoji becomes its surrogate pair", bytes({'a', 0xF0, 0x9F, 0x8D, 0xA3, 'b'}), QStringLiteral(u"a🍣b")},
      {"highest code point", bytes({0xF4, 0x8F, 0xBF, 0xBF}), QString::fromUcs4(U"\U0010FFFF")},
      {"lowest four-byte code point", bytes({0xF0, 0x90, 0x80, 0x80}), QString::fromUcs4(U"\U00010000")},
      {"lone continuation byte", bytes({'a', 0xA9, 'b'}), QStringLiteral("ab")},
      {"overlong four-byte form", bytes({0xF0, 0x8F, 0xBF, 0xBF, 'x'}), QStringLiteral(u"\uFFFDx")},
      {"four-byte value beyond U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), QStringLiteral(u"\uFFFD")},
      {"lead 0xF5 only ever leads a value past U+10FFFF", bytes({0xF5, 0x80, 0x80, 0x80}), QStringLiteral(u"\uFFFD")},
      {"five-byte lead starts nothing", bytes({0xF8, 0x88, 0x80, 0x80, 0x80, 'x'}), QStringLiteral("x")},
      {"four-byte sequence cut short", bytes({0xF0, 0x9F, 0x8D, 'x'}), QStringLiteral("x")},
      {"four-byte sequence cut at the end", bytes({'x', 0xF0, 0x9F, 0x8D}), QStringLiteral("x")},
      {"three-byte sequence with a plain second byte", bytes({0xE3, 'x', 0x82}), QStringLiteral("x")},
      {"two-byte lead at the end", bytes({'x', 0xC3}), QStringLiteral("x")},
      {"overlong two-byte forms", bytes({0xC0, 0x80, 0xC1, 0xBF}), QStringLiteral(u"\uFFFD\uFFFD")},
      {"overlong three-byte form", bytes({0xE0, 0x81, 0x81}), QStringLiteral(u"\uFFFD")},
      {"overlong CR LF never ends a line", bytes({'a', 0xE0, 0x80, 0x8D, 0xE0, 0x80, 0x8A, 'b'}), QStringLiteral(u"a\uFFFD\uFFFDb")},
      {"overlong CR in two bytes", bytes({0xC0, 0x8D, 0xC0, 0x8A}), QStringLiteral(u"\uFFFD\uFFFD")},
      {"overlong CR in four bytes", bytes({0xF0, 0x80, 0x80, 0x8D}), QStringLiteral(u"\uFFFD")},
      {"lead surrogate form", bytes({0xED, 0xA0, 0x80}), QStringLiteral(u"\uFFFD")},
      {"trail surrogate form", bytes({0xED, 0xBF, 0xBF, 'x'}), QStringLiteral(u"\uFFFDx")},
      {"highest three-byte value before the surrogates", bytes({0xED, 0x9F, 0xBF}), QString(QChar(char16_t(0xD7FF)))},
      {"lowest three-byte value", bytes({0xE0, 0xA0, 0x80}), QString(QChar(char16_t(0x0800)))},
      {"lowest two-byte value", bytes({0xC2, 0x80}), QString(QChar(char16_t(0x0080)))},
      {"the replacement character itself", bytes({0xEF, 0xBF, 0xBD}), QStringLiteral(u"\uFFFD")},
      {"zero byte", QByteArray("a\0b", 3), QString(QStringLiteral("a")) + QChar(u'\0') + QStringLiteral("b")},
      {"empty", QByteArray(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(units(Utf8ToText(c.in)), units(c.out)) << c.name;
  const QString mixed = QStringLiteral(u"\\h\\s[5]やったね😀👍🏻！\\e");
  // Markup, kana, an emoji and an emoji with a skin-tone modifier have to round-trip through Qt's
  // own UTF-8 encoder unchanged.
  EXPECT_EQ(Utf8ToText(mixed.toUtf8()), mixed);
  // Bad bytes are dropped or replaced quietly: the decoder has nothing to tell.
  EXPECT_TRUE(talks.isEmpty());
}

// Charset names match exactly, case and spaces included: only "EUC-JP" and "UTF-8" written that
// way pick those routes. "euc-jp", " EUC-JP", "Shift_JIS" and "utf-8" all fall back to code page
// 932 decoding of the raw bytes.
TEST_F(Charset, CharsetNamesAreExact) {
  const QByteArray euc = bytes({0xA4, 0xA2});
  struct Case {
    const char* charset;
    QString out;
  };
  const Case cases[] = {
      {"EUC-JP", QStringLiteral(u"あ")},
      {"euc-jp", platform::fromCp932(euc)},
      {" EUC-JP", platform::fromCp932(euc)},
      {"Shift_JIS", platform::fromCp932(euc)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeByCharset(euc, QLatin1String(c.charset)), c.out) << c.charset;
  EXPECT_EQ(DecodeByCharset(bytes({0xE3, 0x81, 0x82}), QStringLiteral("UTF-8")), QStringLiteral(u"あ"));
  EXPECT_EQ(DecodeByCharset(bytes({0xE3, 0x81, 0x82}), QStringLiteral("utf-8")), platform::fromCp932(bytes({0xE3, 0x81, 0x82})));
}

}  // namespace
