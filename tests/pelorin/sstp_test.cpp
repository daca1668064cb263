/*
 * Tests the pure SSTP text helpers: looking up a header in a raw request, reading a header value
 * as a window number, classifying the request line into a method, and turning a status response
 * into the bytes sent back. Each test runs a table of cases through one helper and streams the
 * case text into the failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include "shared/sstp_text.h"
#include "platform/codepage.h"

using namespace mdlSSTP;

TEST(SstpText, HeaderValues) {
  const QString text = QStringLiteral(
      "SEND SSTP/1.4\r\n"
      "Sender:   spaced   \r\n"
      "Script: first\r\n"
      "Script: second\r\n"
      "X-Bottle-IfGhost: bottle\r\n"
      "Marker:\tTabbed \r\n"
      "Option: a: b\r\n"
      "script: lower\r\n"
      "Last: no line end");
  // Each row pairs a header name, colon included, with the value GetHeaderValue should give; a
  // null QString means the header counts as absent.
  struct Case {
    const char* name;
    QString expected;
  } cases[] = {
      {"Sender:", QStringLiteral("spaced")},
      {"Script:", QStringLiteral("first")},     // only the first occurrence counts
      {"IfGhost:", QString()},                  // not found inside another header's name
      {"X-Bottle-IfGhost:", QStringLiteral("bottle")},
      {"Marker:", QStringLiteral("\tTabbed")},  // tabs are no spaces
      {"Option:", QStringLiteral("a: b")},
      {"SCRIPT:", QString()},                   // names compare case-sensitively
      {"SEND", QString()},                      // the request line is no header
      {"Last:", QString()},                     // its line has no CR LF after it
      {"Missing:", QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(GetHeaderValue(text, QString::fromLatin1(c.name)), c.expected) << c.name;
  // A name right after a CR LF is found even when nothing comes before that CR LF.
  EXPECT_EQ(GetHeaderValue(QStringLiteral("\r\nHWnd: 12\r\n"), QStringLiteral("HWnd:")), QStringLiteral("12"));
  // Empty text yields an empty value and does not fail.
  EXPECT_EQ(GetHeaderValue(QString(), QStringLiteral("HWnd:")), QString());
}

TEST(SstpText, WindowNumbers) {
  // The rows show how HeaderNumber reads a value. Leading digits count, and text that is not a
  // number gives 0. Halves round to even, so "2.5" gives 2 and "3.5" gives 4. An exponent is read,
  // and anything beyond the int32 range gives 0.
  struct Case {
    const char* value;
    int32_t expected;
  } cases[] = {
      {"4198401", 4198401}, {"", 0},          {"abc", 0},    {"12abc", 12},        {"-5", -5},
      {"2.5", 2},           {"3.5", 4},       {"1e3", 1000}, {"99999999999", 0},   {"2147483647", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderNumber(QString::fromLatin1(c.value)), c.expected) << c.value;
}

TEST(SstpText, Methods) {
  // MethodOf looks only at an upper-case prefix. NOTIFY and SEND both map to Script, so "SENDING"
  // matches too. "SEN", a leading space and lower or mixed case give Unknown.
  struct Case {
    const char* text;
    SstpMethod method;
  } cases[] = {
      {"NOTIFY SSTP/1.1\r\n", SstpMethod::Script},  {"SEND SSTP/1.4\r\n", SstpMethod::Script},
      {"SENDING anything", SstpMethod::Script},     {"SEND", SstpMethod::Script},
      {"EXECUTE SSTP/1.3\r\n", SstpMethod::Execute}, {"notify SSTP/1.1\r\n", SstpMethod::Unknown},
      {"send SSTP/1.4\r\n", SstpMethod::Unknown},   {"Execute SSTP/1.3\r\n", SstpMethod::Unknown},
      {"GIVE SSTP/1.1\r\n", SstpMethod::Unknown},   {"SEN", SstpMethod::Unknown},
      {" SEND SSTP/1.4", SstpMethod::Unknown},      {"", SstpMethod::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(MethodOf(QString::fromLatin1(c.text)), c.method) << c.text;
}

TEST(SstpText, ResponseBytesEndInEmptyLineAndNul) {
  // The explicit length keeps the trailing NUL in the expected bytes; a plain string-literal
  // constructor would stop at it. For 200 OK the status line "SSTP/1.4 200 OK" is 15 characters,
  // plus CR LF CR LF makes 19, plus the NUL makes 20.
  EXPECT_EQ(ResponseBytes(StatusResponse(kStatusOK)), QByteArray("SSTP/1.4 200 OK\r\n\r\n\0", 20));
  EXPECT_EQ(ResponseBytes(StatusResponse(kStatusNotImplemented)), QByteArray("SSTP/1.4 501 Not Implemented\r\n\r\n\0", 33));
  EXPECT_EQ(ResponseBytes(StatusResponse(kStatusConflict)), QByteArray("SSTP/1.4 409 Conflict\r\n\r\n\0", 26));
  EXPECT_EQ(ResponseBytes(StatusResponse(kStatusRefuse)), QByteArray("SSTP/1.4 420 Refuse\r\n\r\n\0", 24));
  // Body lines travel in code page 932 whatever the request used.
  const QByteArray withBody = ResponseBytes(StatusResponse(kStatusOK) + QStringLiteral(u"ＰＬたん\r\n"));
  // The expected body is encoded with platform::toCp932 and framed by the status line and the
  // closing empty line plus NUL.
  EXPECT_EQ(withBody, QByteArray("SSTP/1.4 200 OK\r\n") + platform::toCp932(u"ＰＬたん") + QByteArray("\r\n\r\n\0", 5));
}
