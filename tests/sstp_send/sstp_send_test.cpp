/*
 * Runs the sstp-send program against sstp_test_mascot and against a local QTcpServer. It checks
 * the exact request bytes, the standard output and the exit codes 0, 1 and 2. The helper process
 * announces windows in an FMO block and reports each message it receives. Mascot reads the
 * helper's first line, "ready" followed by window numbers, then one "copy" line per delivery. The
 * later tests call parseArguments, prepareScript, prepareRequestText, responseStatus and
 * buildRequest directly.
 */
#include "sstp_send/sstp_send.h"

#include "platform/codepage.h"
#include "platform/platform_support.h"
#include "shared/version.h"
#include "test_support.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform_testing::spinUntil;

const QString kSendProgram = QStringLiteral(TEST_BIN_DIR "/sstp-send");
const QString kMascotProgram = QStringLiteral(TEST_BIN_DIR "/sstp_test_mascot");

using SendResult = platform_testing::ProcessRun;

SendResult runSend(const QStringList& args, const QByteArray& input = {}) {
  return platform_testing::runProcess(kSendProgram, args, input);
}

// One message seen by the mascot: the target window, the sender's window, the dwData number and
// the payload, which arrives hex-encoded on its line.
struct Delivery {
  qint64 window = 0;
  qint64 sender = 0;
  qint64 dwData = 0;
  QByteArray payload;
};

// sstp_test_mascot in its own process: windows announced in the FMO block, answering SSTP.
class Mascot {
 public:
  // Blocks until the helper prints its first line. windows_ stays empty, and ready() false, unless
  // that line starts with "ready".
  explicit Mascot(const QStringList& args) {
    proc_.setProgram(kMascotProgram);
    proc_.setArguments(args);
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start();
    proc_.waitForStarted(5000);
    const QList<QByteArray> words = nextLine().split(' ');
    if (words.value(0) == "ready")
      for (qsizetype i = 1; i < words.size(); ++i) windows_.push_back(words[i].toLongLong());
  }
  // Closing the helper's input lets it finish, and it is killed if it has not finished within five
  // seconds.
  ~Mascot() {
    proc_.closeWriteChannel();
    if (!proc_.waitForFinished(5000)) proc_.kill();
  }

  // An index out of range gives 0, which matches no announced window.
  qint64 window(int i) const { return i < static_cast<int>(windows_.size()) ? windows_[i] : 0; }
  bool ready() const { return !windows_.empty(); }

  // The next message the mascot received; empty when none comes.
  Delivery next(int timeoutMs = 5000) {
    const QList<QByteArray> words = nextLine(timeoutMs).split(' ');
    Delivery d;
    if (words.value(0) != "copy") return d;
    d.window = words.value(1).toLongLong();
    d.sender = words.value(2).toLongLong();
    d.dwData = words.value(3).toLongLong();
    d.payload = QByteArray::fromHex(words.value(4));
    return d;
  }

 private:
  // Waits until a whole line is buffered or the process has ended, and gives an empty line on
  // time-out.
  QByteArray nextLine(int timeoutMs = 5000) {
    spinUntil([this] { return proc_.canReadLine() || proc_.state() == QProcess::NotRunning; }, timeoutMs);
    return proc_.canReadLine() ? proc_.readLine().trimmed() : QByteArray();
  }

  QProcess proc_;
  std::vector<qint64> windows_;
};

// Converts text through iconv into a charset's bytes for comparison. A failed conversion fails the
// calling test.
QByteArray encoded(const QString& text, const char* iconvName) {
  QByteArray out;
  EXPECT_TRUE(platform::iconvConvert("UTF-8", iconvName, text.toUtf8(), out));
  return out;
}


class SstpSend : public ::testing::Test {
 protected:
  platform_testing::RuntimeDir runtime_;
  testing_support::TempHome files_;
};

// The script goes to the first announced window with dwData 9801, its outer spaces trimmed and \e
// appended. The request lines come in a fixed order, and the HWnd line carries the sending window.
// The Charset line is spelled canonically whatever case the option used, and Shift_JIS is compared
// against iconv's CP932.
TEST_F(SstpSend, SendsTheScriptInEachCharset) {
  Mascot mascot({"--ghost", "さくら,うにゅう", "--ghost", "まゆら,ゆうき"});
  ASSERT_TRUE(mascot.ready());
  const QString script = "\\h\\s[0]日本語のテストです。";
  struct Case {
    QStringList options;
    QString header;
    const char* iconvName;
    QByteArray nihon;  // "日本" as the charset writes it
  };
  const std::vector<Case> cases = {
      {{}, "UTF-8", "UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {{"--charset", "shift_jis"}, "Shift_JIS", "CP932", "\x93\xFA\x96\x7B"},
      {{"--charset=EUC-JP"}, "EUC-JP", "EUC-JP", "\xC6\xFC\xCB\xDC"},
      {{"--charset", "ISO-2022-JP"}, "ISO-2022-JP", "ISO-2022-JP", "\x1B$B\x46\x7C\x4B\x5C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header.toStdString());
    const SendResult r = runSend(c.options + QStringList{"  " + script + "  "});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "SSTP/1.4 200 OK\r\n\r\n");
    const Delivery d = mascot.next();
    EXPECT_EQ(d.window, mascot.window(0));
    EXPECT_EQ(d.dwData, 9801);
    ASSERT_NE(d.sender, 0);
    const QString expected = "SEND SSTP/1.4\r\nSender: sstp-send\r\nScript: " + script + "\\e\r\nHWnd: " + QString::number(d.sender) +
                             "\r\nCharset: " + c.header + "\r\n";
    EXPECT_EQ(d.payload, encoded(expected, c.iconvName));
    EXPECT_TRUE(d.payload.contains(c.nihon));
  }
}

// --ghost sends to the window announcing that pair and adds an IfGhost line after Sender. --hwnd
// names the window directly, so an FMO block that does not exist does not matter.
TEST_F(SstpSend, ChoosesItsTarget) {
  Mascot mascot({"--ghost", "さくら,うにゅう", "--ghost", "まゆら,ゆうき"});
  ASSERT_TRUE(mascot.ready());

  SendResult r = runSend({"--ghost", "まゆら,ゆうき", "--sender", "ビルド", "\\e"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  Delivery d = mascot.next();
  EXPECT_EQ(d.window, mascot.window(1));
  EXPECT_EQ(d.payload, ("SEND SSTP/1.4\r\nSender: ビルド\r\nIfGhost: まゆら,ゆうき\r\nScript: \\e\r\nHWnd: " + QString::number(d.sender) +
                        "\r\nCharset: UTF-8\r\n")
                           .toUtf8());

  // A ghost nobody announces: nothing is sent (the next message is the one after it).
  r = runSend({"--ghost", "誰か,何か", "x"});
  // Only an error message is written, and the exit code is 2.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_FALSE(r.err.isEmpty());

  r = runSend({"--hwnd", QString::number(mascot.window(1)), "--fmo", "NoSuchBlock", "direct"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  d = mascot.next();
  EXPECT_EQ(d.window, mascot.window(1));
  EXPECT_TRUE(d.payload.contains("\r\nScript: direct\\e\r\n"));
}

// --list exits 2 when no block is announced. Otherwise it prints one tab-separated line per entry:
// id, window and the two names.
TEST_F(SstpSend, ListsTheEntries) {
  SendResult r = runSend({"--list"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_FALSE(r.err.isEmpty());

  Mascot mascot({"--fmo", "Other", "--ghost", "さくら,うにゅう", "--ghost", "まゆら,ゆうき"});
  ASSERT_TRUE(mascot.ready());
  r = runSend({"--list", "--fmo", "Other"});
  EXPECT_EQ(r.exitCode, 0);
  const QString w0 = QString::number(mascot.window(0)), w1 = QString::number(mascot.window(1));
  EXPECT_EQ(QString::fromUtf8(r.out),
            "TESTMASCOT-" + w0 + "\t" + w0 + "\tさくら\tうにゅう\n" + "TESTMASCOT-" + w1 + "\t" + w1 + "\tまゆら\tゆうき\n");
}

// Without a script argument, the script comes from standard input. Line ends become \n escapes,
// tabs are kept and trailing empty lines dropped, and "-" with empty input exits 2.
TEST_F(SstpSend, ReadsTheScriptOrTheRequestFromInput) {
  Mascot mascot({});
  ASSERT_TRUE(mascot.ready());

  SendResult r = runSend({}, "first line\n\tsecond line\r\n\n");
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  Delivery d = mascot.next();
  EXPECT_TRUE(d.payload.contains("\r\nScript: first line\\n\tsecond line\\e\r\n")) << d.payload.toStdString();

  r = runSend({"-"}, "");
  EXPECT_EQ(r.exitCode, 2);

  // A whole request without "HWnd:" and without a final line end.
  const QString file = files_.writeBytes("request.txt", "EXECUTE SSTP/1.4\nSender: cron\rCharset: Shift_JIS");
  // A request file's bare LF and CR line ends become CRLF, and a final CRLF is added. HWnd goes
  // right after the first line.
  r = runSend({"--request", file});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  d = mascot.next();
  EXPECT_EQ(d.payload, "EXECUTE SSTP/1.4\r\nHWnd: " + QByteArray::number(d.sender) + "\r\nSender: cron\r\nCharset: Shift_JIS\r\n");

  // Request bytes are sent in their own charset, so a Shift_JIS request reaches the mascot as
  // Shift_JIS.
  const QByteArray sjisScript = platform::toCp932(QStringLiteral("SEND SSTP/1.4\r\nScript: 今日\\e\r\nCharset: Shift_JIS\r\n"));
  r = runSend({"--request", "-"}, sjisScript);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  d = mascot.next();
  EXPECT_EQ(d.payload, platform::toCp932("SEND SSTP/1.4\r\nHWnd: " + QString::number(d.sender) + "\r\nScript: 今日\\e\r\nCharset: Shift_JIS\r\n"));
}

// Each block checks one outcome. No announced window gives 2, and a status outside 2xx gives 1 and
// prints the response. An answer that arrives after the send still counts. No answer within
// --timeout gives 2 even though the message was delivered, and a window number nobody owns gives
// 2.
TEST_F(SstpSend, ExitCodesFollowTheResponse) {
  {
    const SendResult r = runSend({"nobody is running"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(r.err.isEmpty());
  }
  {
    Mascot mascot({"--status", "409 Conflict", "--body", "X-Reason: 混雑中"});
    ASSERT_TRUE(mascot.ready());
    const SendResult r = runSend({"busy?"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.out), "SSTP/1.4 409 Conflict\r\nX-Reason: 混雑中\r\n\r\n");
  }
  {
    Mascot mascot({"--later"});
    ASSERT_TRUE(mascot.ready());
    const SendResult r = runSend({"answered after the send"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "SSTP/1.4 200 OK\r\n\r\n");
  }
  {
    Mascot mascot({"--silent"});
    ASSERT_TRUE(mascot.ready());
    const SendResult r = runSend({"--timeout", "300", "anyone?"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("no response")) << r.err.toStdString();
    EXPECT_EQ(mascot.next().dwData, 9801);  // it was delivered
  }
  {
    const SendResult r = runSend({"--hwnd", "2147483647", "gone"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(r.err.isEmpty());
  }
}

// The server collects bytes until the empty line that ends a TCP request, then answers and
// disconnects. Over TCP there is no HWnd line and an empty line closes the request. The EUC-JP
// answer reaches standard output as UTF-8.
TEST_F(SstpSend, SendsOverTcp) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  QByteArray received;
  QByteArray reply = encoded("SSTP/1.4 200 OK\r\nX-Answer: はい\r\n\r\n", "EUC-JP");
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* s = server.nextPendingConnection();
    QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
      received += s->readAll();
      if (!received.contains("\r\n\r\n")) return;
      s->write(reply);
      s->disconnectFromHost();
    });
  });
  const QString where = "127.0.0.1:" + QString::number(server.serverPort());

  SendResult r = runSend({"--tcp", where, "--charset", "EUC-JP", "--ghost", "さくら,うにゅう", "こんにちは"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(received, encoded("SEND SSTP/1.4\r\nSender: sstp-send\r\nIfGhost: さくら,うにゅう\r\nScript: こんにちは\\e\r\nCharset: EUC-JP\r\n\r\n", "EUC-JP"));
  EXPECT_EQ(QString::fromUtf8(r.out), "SSTP/1.4 200 OK\r\nX-Answer: はい\r\n\r\n");

  received.clear();
  reply = "SSTP/1.4 400 Bad Request\r\n\r\n";
  // A request file sent over TCP gets CRLF line ends and the closing empty line. A 400 answer is
  // printed as received and exits 1.
  const QString file = files_.writeBytes("tcp.txt", "NOTIFY SSTP/1.1\nScript: x\n");
  r = runSend({"--tcp", where, "--request", file});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(received, "NOTIFY SSTP/1.1\r\nScript: x\r\n\r\n");
  EXPECT_EQ(r.out, reply);

  // Nothing listens on the closed port, so connecting fails and the program exits 2.
  const quint16 port = server.serverPort();
  server.close();
  r = runSend({"--tcp", "127.0.0.1:" + QString::number(port), "--timeout", "1000", "x"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FALSE(r.err.isEmpty());
}

TEST_F(SstpSend, CommandLine) {
  SendResult r = runSend({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.startsWith("Usage: sstp-send [OPTIONS] [SCRIPT]"));
  EXPECT_TRUE(r.out.contains("--timeout MS"));
  EXPECT_TRUE(r.out.contains("--version"));
  r = runSend({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "sstp-send " + suiteVersion::Number().toUtf8() + "\n");

  struct Case {
    QStringList args;
    bool ok;
  };
  // Rejected: unknown options, a window that is not a positive 32-bit number, an unknown charset,
  // and a TCP address missing its host or port or with a port above 65535. Also rejected are a
  // zero or missing timeout, a sender with a line break, a script beside --request, --tcp with
  // --hwnd, and script words followed by "-". "--" ends the options, and an empty --sender= is
  // accepted.
  const std::vector<Case> cases = {
      {{"--frobnicate"}, false},
      {{"--hwnd", "abc"}, false},
      {{"--hwnd", "0"}, false},
      {{"--hwnd", "2147483648"}, false},
      {{"--charset", "latin1"}, false},
      {{"--tcp", "nohost"}, false},
      {{"--tcp", "host:70000"}, false},
      {{"--tcp", ":9801"}, false},
      {{"--timeout", "0"}, false},
      {{"--timeout"}, false},
      {{"--sender", "a\nb"}, false},
      {{"--request", "f", "script"}, false},
      {{"--tcp", "localhost:9801", "--hwnd", "5"}, false},
      {{"a", "-"}, false},
      {{"--tcp", "[::1]:9801", "--", "--not-an-option"}, true},
      {{"--sender=", "x"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const sstpSend::ParsedArguments p = sstpSend::parseArguments(c.args);
    EXPECT_EQ(p.ok(), c.ok) << p.error.toStdString();
  }
  // Brackets around an IPv6 host are removed, and every word after "--" joins the script.
  const sstpSend::Options o = sstpSend::parseArguments({"--tcp", "[::1]:9801", "--", "--not-an-option", "two"}).options;
  EXPECT_EQ(o.tcpHost, "::1");
  EXPECT_EQ(o.tcpPort, 9801);
  EXPECT_EQ(o.script, (QStringList{"--not-an-option", "two"}));

  r = runSend({"--charset", "latin1", "x"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains("--charset"));
}

TEST_F(SstpSend, PreparesScriptsAndRequests) {
  struct ScriptCase {
    QString raw, expected;
  };
  // prepareScript trims ASCII blanks but not U+3000 and turns each CRLF, CR or LF into the \n
  // escape. It appends \e unless the script already ends with it, and blank input gives an empty
  // script.
  for (const ScriptCase& c : std::vector<ScriptCase>{{"  hello \n", "hello\\e"},
                                                     {"a\r\nb\rc\nd", "a\\nb\\nc\\nd\\e"},
                                                     {"done\\e", "done\\e"},
                                                     {"\u3000全角\u3000", "\u3000全角\u3000\\e"},
                                                     {" \t\r\n", ""}}) {
    EXPECT_EQ(sstpSend::prepareScript(c.raw), c.expected) << c.raw.toStdString();
  }

  struct RequestCase {
    QByteArray raw;
    bool tcp;
    QByteArray expected;
  };
  // HWnd goes after the first line only when no HWnd line exists, and X-HWnd does not count. Over
  // TCP no HWnd is added, and a missing closing empty line is supplied.
  for (const RequestCase& c : std::vector<RequestCase>{
           {"SEND SSTP/1.4", false, "SEND SSTP/1.4\r\nHWnd: 42\r\n"},
           {"SEND SSTP/1.4\nHWnd: 7\n", false, "SEND SSTP/1.4\r\nHWnd: 7\r\n"},
           {"SEND SSTP/1.4\nX-HWnd: 7\n\n", false, "SEND SSTP/1.4\r\nHWnd: 42\r\nX-HWnd: 7\r\n\r\n"},
           {"SEND SSTP/1.4\r\nScript: x", true, "SEND SSTP/1.4\r\nScript: x\r\n\r\n"},
           {"SEND SSTP/1.4\r\nScript: x\r\n\r\n", true, "SEND SSTP/1.4\r\nScript: x\r\n\r\n"},
       }) {
    EXPECT_EQ(sstpSend::prepareRequestText(c.raw, c.tcp ? 0 : 42, c.tcp), c.expected) << c.raw.toStdString();
  }

  struct StatusCase {
    QString response;
    int status;
    int exitCode;
  };
  // Only an "SSTP/" status line with a three-digit code gives a status, and anything else gives 0.
  // A 2xx status exits 0, and every other value exits 1.
  for (const StatusCase& c : std::vector<StatusCase>{{"SSTP/1.4 200 OK\r\n\r\n", 200, 0},
                                                     {"SSTP/1.1 204 No Content\r\n", 204, 0},
                                                     {"SSTP/1.4 420 Refuse\r\n\r\n", 420, 1},
                                                     {"SSTP/1.4 501 Not Implemented", 501, 1},
                                                     {"HTTP/1.1 200 OK\r\n", 0, 1},
                                                     {"SSTP/1.4 2000 OK\r\n", 0, 1},
                                                     {"", 0, 1}}) {
    EXPECT_EQ(sstpSend::responseStatus(c.response), c.status) << c.response.toStdString();
    EXPECT_EQ(sstpSend::exitCodeForStatus(sstpSend::responseStatus(c.response)), c.exitCode);
  }

  QByteArray bytes;
  // A character EUC-JP cannot hold makes encoding fail.
  EXPECT_FALSE(sstpSend::encodeText("\U0001F600", "EUC-JP", bytes));
  // An EUC-JP Charset line comes back as spelled, while the lower-case utf-8 line gives Shift_JIS.
  EXPECT_EQ(sstpSend::requestCharset("SEND SSTP/1.4\r\nCharset: EUC-JP\r\n"), "EUC-JP");
  EXPECT_EQ(sstpSend::requestCharset("SEND SSTP/1.4\r\nCharset: utf-8\r\n"), "Shift_JIS");
}

}  // namespace

// The request text byte for byte: the options decide which lines there are, never their order.
TEST(SstpSendRequest, BuildsTheSendLineByLine) {
  struct Case {
    const char* what;
    QString sender, ghost, charset;
    int32_t ownWindow;
    bool tcp;
    QString expected;
  };
  // An empty sender or ghost drops its line. Over TCP the HWnd line is left out and an empty line
  // closes the request.
  const std::vector<Case> cases = {
      {"every line", "sstp-send", "さくら,うにゅう", "UTF-8", 77, false,
       "SEND SSTP/1.4\r\nSender: sstp-send\r\nIfGhost: さくら,うにゅう\r\nScript: \\h\\e\r\nHWnd: 77\r\nCharset: UTF-8\r\n"},
      {"over TCP: no window, an empty line", "s", "", "EUC-JP", 0, true,
       "SEND SSTP/1.4\r\nSender: s\r\nScript: \\h\\e\r\nCharset: EUC-JP\r\n\r\n"},
      {"an empty sender is left out", "", "", "Shift_JIS", 5, false, "SEND SSTP/1.4\r\nScript: \\h\\e\r\nHWnd: 5\r\nCharset: Shift_JIS\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sstpSend::Options o;
    o.sender = c.sender;
    o.ghost = c.ghost;
    o.charset = c.charset;
    EXPECT_EQ(sstpSend::buildRequest(o, "\\h\\e", c.ownWindow, c.tcp), c.expected);
  }
}
