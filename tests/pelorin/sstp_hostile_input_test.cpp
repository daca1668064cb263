// Requests built to hurt: scripts whose escapes a tag can take apart, and window numbers too
// long for any integer.
#include "sstp_test_support.h"

#include "platform/codepage.h"
#include "shared/mdl_func.h"
#include "shared/text.h"

using namespace mdlSSTP;

namespace {

class SstpHostileInput : public sstp_testing::SstpFixture {};

// The tags as the playback will read them.
QStringList tagsOf(const QString& script) {
  QStringList tags;
  int32_t position = 0;
  while (position < script.size()) {
    const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(script, position);
    if (!t.tag.isEmpty()) tags << t.tag;
  }
  return tags;
}

}  // namespace

TEST_F(SstpHostileInput, NoQuitOrMTagSurvivesTheReader) {
  struct Case {
    QString in;
    QString out;
  } cases[] = {
      // "\w" takes the escape's first backslash as its digit.
      {QStringLiteral("\\w\\-"), QStringLiteral("\\w\\\\\\-")},
      {QStringLiteral("\\s\\M]"), QStringLiteral("\\s\\\\\\M]")},  // found by the fuzzer
      {QStringLiteral("\\q\\-"), QStringLiteral("\\q\\\\\\-")},
      {QStringLiteral("\\w\\\\\\-"), QStringLiteral("\\w\\\\\\\\\\-")},
      // Escaping the outer tag uncovers the one in its former argument.
      {QStringLiteral("\\w\\-[\\w\\-]"), QStringLiteral("\\w\\\\\\-[\\w\\\\\\-]")},
      // Already harmless after the placeholder steps: unchanged.
      {QStringLiteral("\\w1\\-"), QStringLiteral("\\w1\\\\-")},
      {QStringLiteral("\\s[3]\\M"), QStringLiteral("\\s[3]\\\\M")},
  };
  for (const Case& c : cases) {
    const QString out = SanitizeScript(c.in);
    EXPECT_EQ(out, c.out) << c.in.toStdString();
    const QStringList tags = tagsOf(out);
    EXPECT_FALSE(tags.contains(QStringLiteral("\\-")) || tags.contains(QStringLiteral("\\M"))) << out.toStdString();
  }
}

TEST_F(SstpHostileInput, RequestFromAWindowQueuesNoQuitTag) {
  const SstpAnswer answer = answerCopyData(platform::toCp932(
      sstp_testing::request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("HWnd: 1235"), QStringLiteral("Script: \\h\\s\\-bye")})));
  EXPECT_EQ(answer.hwnd, 1235);
  EXPECT_EQ(answer.response, QStringLiteral("SSTP/1.4 200 OK\r\n"));
  const ScriptRequest r = queue.PopScriptRequest();
  EXPECT_EQ(r.Script, QStringLiteral("\\h\\s\\\\\\-bye\\e"));
  EXPECT_FALSE(tagsOf(r.Script).contains(QStringLiteral("\\-")));
}

TEST_F(SstpHostileInput, WindowNumberOfSixteenHexDigits) {
  // Sixteen hex digits fill 64 bits and read back as a negative number, too large for a window.
  EXPECT_EQ(text::leadingNumber(u"&hEEEEEEEEEEEEEEEE"), -1229782938247303442.0);
  EXPECT_EQ(text::leadingNumber(u"&HFFFFFFFFFFFFFFFFFF"), -1.0);
  EXPECT_EQ(HeaderNumber(QStringLiteral("&hEEEEEEEEEEEEEEEEEEEEEEEEEEEE")), 0);
  // The request the fuzzer found: no window, so no response and nothing queued.
  const SstpAnswer answer = answerCopyData(QByteArray::fromBase64(
      "U0VOREAKQ2hEDQpIV25kOiZoRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVF"
      "RUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFRUVFZXQ6IFVUAHQNCm9cAAo="));
  EXPECT_EQ(answer.hwnd, 0);
  EXPECT_TRUE(answer.response.isEmpty());
  EXPECT_FALSE(queue.HasPendingScript());
}

TEST_F(SstpHostileInput, FullRingRefusesOnlyWhatWouldTakeASlot) {
  // The ring's answer comes before the record is built; what never needs a slot is unaffected.
  const auto send = [](const QString& sender, const QString& script) {
    return DoScriptRequest(sstp_testing::request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Sender: ") + sender,
                                                  QStringLiteral("Script: ") + script, QStringLiteral("HWnd: 7")}));
  };
  for (int i = 0; i < kRingSize - 1; ++i) ASSERT_EQ(send(QStringLiteral("plain"), QStringLiteral("x")), QStringLiteral("SSTP/1.4 200 OK\r\n"));
  LoadSenderActions(QStringLiteral("urgent:10000000"));
  EXPECT_EQ(send(QStringLiteral("plain"), QStringLiteral("one more")), QStringLiteral("SSTP/1.4 409 Conflict\r\n"));
  EXPECT_EQ(send(QStringLiteral("plain"), QStringLiteral("   ")), QStringLiteral("SSTP/1.4 200 OK\r\n"));
  EXPECT_EQ(send(QStringLiteral("very urgent"), QStringLiteral("now")), QStringLiteral("SSTP/1.4 200 OK\r\n"));
  EXPECT_EQ(queue.TimeCriticalSlot().Script, QStringLiteral("now\\e"));
  EXPECT_EQ(queue.GetQueueCount(), kRingSize - 1);
  EXPECT_EQ(logged.size(), static_cast<size_t>(kRingSize));
}

TEST_F(SstpHostileInput, OverlongLineEndsInUtf8CarryNoHeaderOfTheirOwn) {
  // Each form spells CR LF in more bytes than needed; read loosely it would end the script's
  // line and start a header of the sender's choosing before the relay's own.
  const struct Case {
    const char* name;
    QByteArray crlf;
  } cases[] = {
      {"three-byte forms", QByteArray("\xE0\x80\x8D\xE0\x80\x8A")},
      {"two-byte forms", QByteArray("\xC0\x8D\xC0\x8A")},
      {"four-byte forms", QByteArray("\xF0\x80\x80\x8D\xF0\x80\x80\x8A")},
      {"surrogate halves between", QByteArray("\xED\xA0\x80\xE0\x80\x8D\xED\xB0\x80\xE0\x80\x8A")},
  };
  for (const Case& c : cases) {
    mdlSSTP::ResetSstpState();
    const QByteArray bytes = "SEND SSTP/1.4\r\nScript: hi" + c.crlf + "HWnd: 666" + c.crlf +
                             "Marker: forged\r\nHWnd: 1235\r\nCharset: UTF-8\r\n\r\n";
    const SstpAnswer answer = answerCopyData(bytes);
    EXPECT_EQ(answer.hwnd, 1235) << c.name;
    EXPECT_EQ(answer.response, QStringLiteral("SSTP/1.4 200 OK\r\n")) << c.name;
    const ScriptRequest r = queue.PopScriptRequest();
    EXPECT_TRUE(r.Script.startsWith(QStringLiteral("hi"))) << c.name;
    EXPECT_FALSE(r.Script.contains(QLatin1Char('\r')) || r.Script.contains(QLatin1Char('\n'))) << c.name;
    EXPECT_TRUE(r.Script.contains(QStringLiteral("HWnd: 666"))) << c.name;
    EXPECT_FALSE(r.Marker.contains(QStringLiteral("forged"))) << c.name;
  }
}
