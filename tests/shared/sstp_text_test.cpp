/*
 * Tests the SSTP text layer: charset names with their converters, building request text and
 * encoding it to bytes, and reading requests and responses back. One table, kCharsets, ties each
 * Charset to its header spelling and its iconv converter name, and the tests loop over it so that
 * every charset is covered. Requests are built with chained add calls and encoded strictly per
 * charset, or leniently as code page 932. Responses are read from copy-data bytes or decoded text
 * into a status, a status line and body lines.
 */
#include "shared/sstp_text.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace mdlSSTP;

namespace {

// Gives the reference bytes from the system converter. A failed conversion is reported through the
// EXPECT and yields empty bytes.
QByteArray iconvBytes(const QString& text, const char* to) {
  QByteArray out;
  EXPECT_TRUE(platform::iconvConvert("UTF-8", to, text.toUtf8(), out)) << to;
  return out;
}

TEST(SstpCharsets, OneTableForNamesAndConverters) {
  struct Case {
    const char* spelling;
    std::optional<Charset> exact;    // as "Charset:" reads it
    std::optional<Charset> anyCase;  // as a user may type it
  } cases[] = {
      {"UTF-8", Charset::Utf8, Charset::Utf8},
      {"Shift_JIS", Charset::ShiftJis, Charset::ShiftJis},
      {"EUC-JP", Charset::EucJp, Charset::EucJp},
      {"ISO-2022-JP", Charset::Iso2022Jp, Charset::Iso2022Jp},
      {"utf-8", std::nullopt, Charset::Utf8},
      {"iso-2022-jp", std::nullopt, Charset::Iso2022Jp},
      {"UTF8", std::nullopt, std::nullopt},
      {" UTF-8", std::nullopt, std::nullopt},
      {"CP932", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spelling);
    const QString spelling = QString::fromLatin1(c.spelling);
    EXPECT_EQ(CharsetNamed(spelling), c.exact);
    EXPECT_EQ(CharsetNamed(spelling, Qt::CaseInsensitive), c.anyCase);
    // CharsetOfValue never fails: any spelling that is not exact, lowercase ones included, falls
    // back to Shift_JIS.
    EXPECT_EQ(CharsetOfValue(spelling), c.exact.value_or(Charset::ShiftJis));
  }
  // The name and converter getters must agree with the table entry for each charset.
  for (const CharsetInfo& c : kCharsets) {
    EXPECT_EQ(CharsetName(c.charset), QLatin1String(c.name));
    EXPECT_STREQ(IconvName(c.charset), c.iconv);
  }
  // Shift_JIS text is converted with the CP932 converter.
  EXPECT_STREQ(IconvName(Charset::ShiftJis), "CP932");
}

TEST(SstpCharsets, EncodeAndDecode) {
  const QString text = QStringLiteral(u"日本\\e ア・");
  for (const CharsetInfo& c : kCharsets) {
    SCOPED_TRACE(c.name);
    const std::optional<QByteArray> bytes = EncodeText(text, c.charset);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, iconvBytes(text, c.iconv));
    EXPECT_EQ(DecodeText(*bytes, c.charset), text);
  }
  // Strict on the way out: no character is silently replaced.
  EXPECT_FALSE(EncodeText(QStringLiteral(u"\U0001F600"), Charset::ShiftJis).has_value());
  EXPECT_FALSE(EncodeText(QStringLiteral(u"\U0001F600"), Charset::EucJp).has_value());
  EXPECT_TRUE(EncodeText(QStringLiteral(u"\U0001F600"), Charset::Utf8).has_value());
  // Bytes that are no text in the charset are read as code page 932.
  const QByteArray notEuc("\x82\xa0", 2);
  // Decoding falls back to code page 932 when the bytes are not valid in the requested charset.
  EXPECT_EQ(DecodeText(notEuc, Charset::EucJp), platform::fromCp932(notEuc));
  // A lead byte with no trail byte decodes to a single character instead of being dropped.
  EXPECT_EQ(DecodeText(QByteArray("\x82", 1), Charset::ShiftJis), QString(QChar(0x30FB)));
}

TEST(SstpRequestText, WritesTheLinesInOrder) {
  SstpRequest r(QStringLiteral("SEND"));
  // A header with an empty value still writes its "name: " line.
  r.add(QStringLiteral("Sender"), QStringLiteral("a")).add(QStringLiteral("Script"), QString()).add(QStringLiteral("HWnd"), QStringLiteral("12"));
  EXPECT_EQ(r.requestLine(), QStringLiteral("SEND SSTP/1.4"));
  EXPECT_EQ(r.text(), QStringLiteral("SEND SSTP/1.4\r\nSender: a\r\nScript: \r\nHWnd: 12\r\n"));
  // endWithEmptyLine sets whether the closing empty line is written rather than adding a line each
  // call, so passing false removes it again.
  EXPECT_EQ(r.endWithEmptyLine().text(), QStringLiteral("SEND SSTP/1.4\r\nSender: a\r\nScript: \r\nHWnd: 12\r\n\r\n"));
  EXPECT_EQ(r.endWithEmptyLine(false).text(), QStringLiteral("SEND SSTP/1.4\r\nSender: a\r\nScript: \r\nHWnd: 12\r\n"));
  // Without a second argument the version is SSTP/1.4.
  EXPECT_EQ(SstpRequest(QStringLiteral("EXECUTE"), QStringLiteral("SSTP/1.3")).text(), QStringLiteral("EXECUTE SSTP/1.3\r\n"));
  EXPECT_EQ(r.value(QStringLiteral("HWnd")), QStringLiteral("12"));
  EXPECT_EQ(r.value(QStringLiteral("Missing")), QString());

  // Code page 932 stands "?" for what it cannot hold; the strict form gives nothing.
  SstpRequest emoji(QStringLiteral("SEND"));
  emoji.add(QStringLiteral("Script"), QStringLiteral(u"あ\U0001F600"));
  // cp932Bytes writes "?" for the character code page 932 lacks, where bytes(ShiftJis) refuses the
  // whole request.
  EXPECT_EQ(emoji.cp932Bytes(), QByteArray("SEND SSTP/1.4\r\nScript: \x82\xa0?\r\n"));
  EXPECT_FALSE(emoji.bytes(Charset::ShiftJis).has_value());
  EXPECT_EQ(emoji.bytes(Charset::Utf8), QByteArray("SEND SSTP/1.4\r\nScript: \xe3\x81\x82\xf0\x9f\x98\x80\r\n"));
}

TEST(SstpRequestText, ByteExactInEachCharset) {
  SstpRequest r(QStringLiteral("SEND"));
  r.add(QStringLiteral("IfGhost"), QStringLiteral(u"さくら,うにゅう")).add(QStringLiteral("Script"), QStringLiteral(u"日本\\e"));
  const QByteArray ascii("SEND SSTP/1.4\r\nIfGhost: ");
  struct Case {
    Charset charset;
    QByteArray expected;
  } cases[] = {
      {Charset::ShiftJis, ascii + "\x82\xb3\x82\xad\x82\xe7,\x82\xa4\x82\xc9\x82\xe3\x82\xa4\r\nScript: \x93\xfa\x96\x7b\\e\r\n"},
      {Charset::EucJp, ascii + "\xa4\xb5\xa4\xaf\xa4\xe9,\xa4\xa6\xa4\xcb\xa4\xe5\xa4\xa6\r\nScript: \xc6\xfc\xcb\xdc\\e\r\n"},
      // Every run of kanji or kana opens with ESC $ B and goes back to ASCII with ESC ( B.
      {Charset::Iso2022Jp,
       ascii + "\x1b$B$5$/$i\x1b(B,\x1b$B$&$K$e$&\x1b(B\r\nScript: \x1b$BF|K\\\x1b(B\\e\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CharsetName(c.charset).toStdString());
    EXPECT_EQ(r.bytes(c.charset), c.expected);
  }
  // When every character fits, the lenient code page 932 bytes equal the strict Shift_JIS ones.
  EXPECT_EQ(r.cp932Bytes(), cases[0].expected);
}

// A request written in any charset reads back, through the charset's decoding and the viewer's
// header reader, as the values that went in.
TEST(SstpRequestText, RoundTripThroughTheReader) {
  struct Case {
    const char* what;
    QString method;
    std::vector<SstpRequest::Header> headers;
    bool emptyLine;
    SstpMethod kind;
  };
  const std::vector<Case> cases = {
      {"Japanese values", "SEND",
       {{"Sender", "歌詞"}, {"IfGhost", "さくら,うにゅう"}, {"Script", "\\h\\s[0]日本語です。\\e"}, {"HWnd", "123"}},
       false, SstpMethod::Script},
      {"empty values and the TCP empty line", "NOTIFY", {{"Sender", ""}, {"Script", "x\\e"}, {"Marker", ""}}, true, SstpMethod::Script},
      {"execute", "EXECUTE", {{"Command", "GetName"}, {"HWnd", "4242"}}, false, SstpMethod::Execute},
      {"colons and backslashes in values", "SEND", {{"Script", "a: b\\\\c\\n"}, {"Marker", "x:y"}}, false, SstpMethod::Script},
      {"half-width katakana and symbols", "SEND", {{"Script", "ｱｲｳ・ー"}}, false, SstpMethod::Script},
      {"unknown method", "GIVE", {{"Document", "doc"}}, false, SstpMethod::Unknown},
  };
  for (const CharsetInfo& cs : kCharsets) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(cs.name) + ": " + c.what);
      SstpRequest r(c.method);
      for (const SstpRequest::Header& h : c.headers) r.add(h.name, h.value);
      // The Charset header is added last, after the case's headers, so the reader has to find it
      // anywhere in the text.
      r.add(QStringLiteral("Charset"), QLatin1String(cs.name));
      r.endWithEmptyLine(c.emptyLine);
      const std::optional<QByteArray> bytes = r.bytes(cs.charset);
      // Only the half-width katakana case fails, and only in ISO-2022-JP.
      if (!bytes) {
        // Only ISO-2022-JP lacks the half-width katakana.
        EXPECT_EQ(cs.charset, Charset::Iso2022Jp);
        continue;
      }
      EXPECT_EQ(bytes->endsWith("\r\n\r\n"), c.emptyLine);
      // No charset may put a NUL into the bytes.
      EXPECT_FALSE(bytes->contains('\0'));

      // The charset is found in the bytes as code page 932 before the whole is decoded by it.
      const QString charsetValue = GetHeaderValue(platform::fromCp932(*bytes), QStringLiteral("Charset:"));
      EXPECT_EQ(CharsetOfValue(charsetValue), cs.charset);
      const QString text = DecodeText(*bytes, CharsetOfValue(charsetValue));
      EXPECT_EQ(text, r.text());
      // SEND and NOTIFY read as Script, EXECUTE as Execute, and any other method as Unknown.
      EXPECT_EQ(MethodOf(text), c.kind);
      EXPECT_TRUE(text.startsWith(c.method + QStringLiteral(" SSTP/1.4\r\n")));
      for (const SstpRequest::Header& h : r.headers()) EXPECT_EQ(GetHeaderValue(text, h.name + QLatin1Char(':')), h.value) << h.name.toStdString();
    }
  }
}

TEST(SstpRequestText, RawBytesPassThroughUnread) {
  QByteArray every(256, '\0');
  // All 256 byte values, NUL, CR and LF included, must come out unchanged in the raw bytes.
  for (int i = 0; i < 256; ++i) every[i] = static_cast<char>(i);
  SstpRequest r(QStringLiteral("SEND"));
  r.add(QStringLiteral("Script"), SstpRequest::rawText(every)).add(QStringLiteral("HWnd"), QStringLiteral("7"));
  EXPECT_EQ(r.endWithEmptyLine().rawBytes(), "SEND SSTP/1.4\r\nScript: " + every + "\r\nHWnd: 7\r\n\r\n");
}

// What the handlers answer reads back through the client's reader, status and lines alike.
TEST(SstpResponseText, RoundTripFromTheHandlersToTheClient) {
  struct Case {
    const char* what;
    QString response;  // as a handler returns it
    int status;
    QStringList lines;
  };
  const std::vector<Case> cases = {
      {"status only", StatusResponse(kStatusOK), 200, {}},
      {"conflict", StatusResponse(kStatusConflict), 409, {}},
      {"refuse", StatusResponse(kStatusRefuse), 420, {}},
      {"not implemented", StatusResponse(kStatusNotImplemented), 501, {}},
      {"a body line", StatusResponse(kStatusOK) + QStringLiteral(u"ＰＬたん\r\n"), 200, {QStringLiteral(u"ＰＬたん")}},
      {"several body lines", StatusResponse(kStatusOK) + QStringLiteral("3\r\n120\r\n"), 200, {"3", "120"}},
      {"the last line without its CR LF", QString::fromUtf16(kStatusOK) + QStringLiteral("\r\nCharset: Shift_JIS\r\nX-PL-TalkSpeed: 2,普通"), 200,
       {"Charset: Shift_JIS", QStringLiteral(u"X-PL-TalkSpeed: 2,普通")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Handler text is sent as bytes ending in CR LF and one NUL. The reader removes the NUL, so
    // the text comes back with one CR LF more than the handler wrote.
    const QByteArray bytes = ResponseBytes(c.response);
    EXPECT_TRUE(bytes.endsWith(QByteArray("\r\n\0", 3)));
    const QString text = CopyDataResponseText(bytes);
    EXPECT_EQ(text, c.response + QStringLiteral("\r\n"));
    const SstpResponse r = ReadResponse(text);
    EXPECT_EQ(r.status, c.status);
    // The status line is the response's first line as it stands.
    EXPECT_EQ(r.statusLine, c.response.section(QStringLiteral("\r\n"), 0, 0));
    EXPECT_EQ(r.lines, c.lines);
  }
}

TEST(SstpResponseText, ReadsWhatServersSend) {
  struct Case {
    const char* what;
    QString text;
    int status;
    QString statusLine;
    QStringList lines;
  };
  // Line ends may be LF or CR LF, and the body stops at the first empty line, while a lone CR
  // inside a line is kept. The status needs the SSTP prefix and a three-digit code from 100 up,
  // otherwise it is 0, and the status line keeps its own spacing.
  const std::vector<Case> cases = {
      {"the relay's answer", "SSTP/1.4 200 OK\r\n\r\n", 200, "SSTP/1.4 200 OK", {}},
      {"bare LF line ends", "SSTP/1.1 204 No Content\nA\nB\n\n", 204, "SSTP/1.1 204 No Content", {"A", "B"}},
      {"mixed line ends", "SSTP/1.4 200 OK\r\nA\nB\r\n", 200, "SSTP/1.4 200 OK", {"A", "B"}},
      {"nothing after the empty line counts", "SSTP/1.4 200 OK\r\nA\r\n\r\nB\r\n", 200, "SSTP/1.4 200 OK", {"A"}},
      {"a CR inside a line stays", "SSTP/1.4 200 OK\r\nA\rB\r\n", 200, "SSTP/1.4 200 OK", {"A\rB"}},
      {"no line end at all", "SSTP/1.4 501 Not Implemented", 501, "SSTP/1.4 501 Not Implemented", {}},
      {"spaces around the status line", "  SSTP/1.4  420  Refuse \r\n", 420, "  SSTP/1.4  420  Refuse ", {}},
      {"a code without a reason", "SSTP/1.4 200\r\n", 200, "SSTP/1.4 200", {}},
      {"HTTP is no SSTP status", "HTTP/1.1 200 OK\r\n\r\n", 0, "HTTP/1.1 200 OK", {}},
      {"four digits", "SSTP/1.4 2000 OK\r\n", 0, "SSTP/1.4 2000 OK", {}},
      {"below 100", "SSTP/1.4 099 Low\r\n", 0, "SSTP/1.4 099 Low", {}},
      {"no number", "SSTP/1.4 OK2 x\r\n", 0, "SSTP/1.4 OK2 x", {}},
      {"a body without a status line", "\r\nA\r\n", 0, "", {"A"}},
      {"empty", "", 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SstpResponse r = ReadResponse(c.text);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.statusLine, c.statusLine);
    EXPECT_EQ(r.lines, c.lines);
  }
  // Over TCP the reply comes in the request's charset.
  const QByteArray euc = iconvBytes(QStringLiteral(u"SSTP/1.4 200 OK\r\nX-Answer: はい\r\n\r\n"), "EUC-JP");
  // The EUC-JP bytes are decoded first and read afterwards, so the body line keeps its kana.
  EXPECT_EQ(ReadResponse(DecodeText(euc, Charset::EucJp)).lines, QStringList{QStringLiteral(u"X-Answer: はい")});
  // Only the one closing NUL of copy data goes.
  EXPECT_EQ(CopyDataResponseText(QByteArray("SSTP/1.4 200 OK\r\n\0\0", 19)), QString::fromUtf16(u"SSTP/1.4 200 OK\r\n\0", 18));
  EXPECT_EQ(CopyDataResponseText(QByteArray()), QString());
}

}  // namespace
