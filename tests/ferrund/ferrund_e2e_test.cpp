// Ferrund between real programs: sstp-send speaks TCP to it, a running Pelorin found in the FMO
// plays what it relays; and the ferrund executable's command line.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

#include "ferrund/frm_receiver.h"
#include "platform/codepage.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "shared/message_box.h"
#include "shared/sstp_client.h"
#include "ferrund_test_support.h"
#include "tcp_support.h"
#include "test_support.h"

using platform_testing::RuntimeDir;
using platform_testing::spinUntil;

using ferrund_testing::freePort;
using tcp_testing::PortHolder;
using tcp_testing::tcpRequest;

namespace {

// Programs come from the build's binary folder; curl and chromium come from fixed system paths,
// and the tests that need them skip when they are absent.
const QString kPelorin = QStringLiteral(TEST_BIN_DIR "/pelorin");
const QString kFerrund = QStringLiteral(TEST_BIN_DIR "/ferrund");
const QString kSend = QStringLiteral(TEST_BIN_DIR "/sstp-send");
const QString kCurl = QStringLiteral("/usr/bin/curl");
const QString kChromium = QStringLiteral("/usr/bin/chromium");

// The ferrund program in the background, on ports it names on standard output.
class FerrundProcess {
 public:
  // The offscreen platform lets the Qt program run without a display.
  FerrundProcess(const QString& home, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    proc_.setProcessEnvironment(env);
    proc_.start(kFerrund, QStringList{QStringLiteral("--home"), home} + args);
  }
  // Asks the process to end first and kills it only if it has not finished within 5 seconds.
  ~FerrundProcess() {
    proc_.terminate();
    if (!proc_.waitForFinished(5000)) {
      proc_.kill();
      proc_.waitForFinished(5000);
    }
  }
  // The port listener `i` opened, from its "listener I: port P" line; 0 when none came.
  quint16 port(int i) {
    // For i = 1 the prefix is "listener 1: port ", so the line "listener 1: port 40123" gives
    // 40123.
    const QByteArray prefix = "listener " + QByteArray::number(i) + ": port ";
    for (;;) {
      // Waits up to 15 seconds for each line. Lines that do not match are read and dropped, so a
      // later call for another listener cannot see them.
      if (!spinUntil([&] { return proc_.canReadLine() || proc_.state() == QProcess::NotRunning; }, 15000)) return 0;
      // The process ended with no whole line left to read, so there is no port.
      if (!proc_.canReadLine()) return 0;
      const QByteArray line = proc_.readLine().trimmed();
      // toUInt gives 0 for text that is not a number, the same value as "no port".
      if (line.startsWith(prefix)) return static_cast<quint16>(line.mid(prefix.size()).toUInt());
    }
  }
  // Reads only what has arrived so far; callers poll it while waiting.
  QByteArray errors() { return proc_.readAllStandardError(); }
  QProcess& process() { return proc_; }

 private:
  QProcess proc_;
};

class RelayToPelorin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Message boxes answer with their default at once, so no test waits on a user.
    suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
  }
  void TearDown() override {
    // The relay is destroyed first, then the viewer is killed if it still runs, and the box
    // handler is cleared for later tests.
    relay_.reset();
    if (viewer_.state() != QProcess::NotRunning) {
      viewer_.kill();
      viewer_.waitForFinished(5000);
    }
    suiteBox::setHandler({});
  }

  // The viewer, fast and without waits after a script, announced in the FMO.
  void startViewer() {
    // The viewer's settings set the fastest message speed and no wait after an SSTP script,
    // keeping the queue checks short.
    home_.write(QStringLiteral("pl-set.ini"), QStringLiteral("MsgSpeedID=5\nWaitAfterSstpID=0\n"));
    viewer_.setProgram(kPelorin);
    viewer_.setArguments({QStringLiteral("--home"), home_.path()});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    viewer_.setProcessEnvironment(env);
    // The viewer's standard error goes to the test's own, so its complaints appear in the test
    // log.
    viewer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer_.start();
    ASSERT_TRUE(viewer_.waitForStarted(5000));
    // The viewer is ready once the FMO lists entry 1 under its name; that entry's window handle is
    // what the relay must find.
    ASSERT_TRUE(spinUntil([&] { return mdlSstpClient::ReadFMOEntries() && mdlSstpClient::GetFMOEntry(1).Name == QStringLiteral("ＰＬたん"); }));
    viewerWindow_ = mdlSstpClient::GetFMOEntry(1).HWnd;
  }

  void startRelay() {
    // The relay runs inside the test process on a free port, with listener 1 switched off.
    relay_ = std::make_unique<frmReceiver>();
    port_ = freePort();
    relay_->ChangePort(0, QString::number(port_));
    relay_->SetBox(1, mdlRelay::ListenerBox::Off);
    ASSERT_TRUE(relay_->Form_Load());
    // The relay must have picked this viewer's window as its target when it loaded.
    ASSERT_EQ(relay_->RelayTargetHandle(), viewerWindow_);
    EXPECT_EQ(relay_->lblPLname->text(), QStringLiteral("Pelorin."));
  }

  platform_testing::ProcessRun send(const QStringList& args) { return platform_testing::runProcess(kSend, args); }

  // The viewer's queue as EXECUTE GetQueue tells it: count and Shift_JIS bytes.
  QString queue() {
    std::optional<QString> response;
    // A window endpoint owned by the test receives the answer; the payload is CP932 text, and a
    // trailing NUL is dropped before decoding.
    platform::WindowEndpoint client([&](const platform::WindowMessage& m) -> int64_t {
      QByteArray b = m.payload;
      if (b.endsWith('\0')) b.chop(1);
      response = platform::fromCp932(b);
      return 1;
    });
    // The request names the endpoint's handle in HWnd, so the viewer knows where to send its
    // answer.
    platform::sendCopyData(viewerWindow_, client.handle(), 9801,
                           "EXECUTE SSTP/1.4\r\nCommand: GetQueue\r\nHWnd: " + QByteArray::number(client.handle()) + "\r\n");
    // Waits up to 3 seconds; no answer gives an empty string, which matches no expected queue.
    spinUntil([&] { return response.has_value(); }, 3000);
    return response.value_or(QString());
  }

  // A long time-critical script keeps the viewer busy, so that what comes next stays queued.
  void holdPlayback() {
    // The script is \t followed by 200 copies of \w9, sent with no other options.
    ASSERT_EQ(send({QStringLiteral("\\t") + QStringLiteral("\\w9").repeated(200)}).exitCode, 0);
    // An empty queue (0 scripts, 0 bytes) means the long script has been taken from the queue and
    // is playing.
    ASSERT_TRUE(spinUntil([&] { return queue() == QStringLiteral("SSTP/1.4 200 OK\r\n0\r\n0\r\n\r\n"); }));
  }

  RuntimeDir runtime_;
  testing_support::TempHome home_;
  QProcess viewer_;
  int32_t viewerWindow_ = 0;
  std::unique_ptr<frmReceiver> relay_;
  quint16 port_ = 0;
};

TEST_F(RelayToPelorin, SstpSendOverTcpReachesTheViewerInEveryCharset) {
  startViewer();
  startRelay();
  holdPlayback();
  const QString where = QStringLiteral("127.0.0.1:") + QString::number(port_);
  // "\h\s[5]こんにちは\e" is 19 bytes in Shift_JIS, whatever it travelled in.
  int relayed = 0;
  // Each round adds one 19-byte script to the held queue, so after the third round the queue must
  // read 3 and 57.
  for (const char* charset : {"Shift_JIS", "UTF-8", "EUC-JP"}) {
    const platform_testing::ProcessRun r =
        send({QStringLiteral("--tcp"), where, QStringLiteral("--charset"), QString::fromLatin1(charset), QStringLiteral("\\h\\s[5]こんにちは")});
    EXPECT_EQ(r.exitCode, 0) << charset << r.err.constData();
    // The sender must get the relay's immediate 200 answer in every charset.
    EXPECT_EQ(r.out, QByteArray("SSTP/1.4 200 OK\r\n\r\n")) << charset;
    ++relayed;
    EXPECT_TRUE(spinUntil([&] { return queue() == QStringLiteral("SSTP/1.4 200 OK\r\n%1\r\n%2\r\n\r\n").arg(relayed).arg(19 * relayed); }))
        << charset << " " << queue().toStdString();
  }
  // Each relayed script appears once in the relay's log as a send to the viewer's window: three
  // charsets, three entries.
  EXPECT_EQ(relay_->LogText().count(QStringLiteral("[DS]:送信[") + QString::number(viewerWindow_) + QStringLiteral("]")), 3);
}

TEST_F(RelayToPelorin, HttpExecuteGetNameAnswersWithTheViewersNameInUtf8) {
  if (!QFileInfo(kCurl).isExecutable()) GTEST_SKIP() << "curl is not installed";
  startViewer();
  // Port 0 lets the program choose a free port and print it on standard output.
  FerrundProcess ferrund(home_.path(), {QStringLiteral("--ports"), QStringLiteral("0")});
  const quint16 port = ferrund.port(0);
  ASSERT_NE(port, 0) << ferrund.errors().constData();
  // The file becomes the raw POST body through curl's --data-binary @file form.
  const QString request = home_.writeBytes(QStringLiteral("request.txt"), "EXECUTE SSTP/1.4\r\nSender: curl\r\nCommand: GetName\r\nCharset: UTF-8\r\n\r\n");
  const QString url = QStringLiteral("http://127.0.0.1:%1/api/sstp/v1").arg(port);
  const platform_testing::ProcessRun r = platform_testing::runProcess(
      kCurl, {QStringLiteral("-sS"), QStringLiteral("-D"), home_.file(QStringLiteral("head.txt")), QStringLiteral("--data-binary"),
              QLatin1Char('@') + request, url});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  // The answer body comes back in UTF-8, as the request's Charset header asked.
  EXPECT_EQ(r.out, QStringLiteral("SSTP/1.4 200 OK\r\nＰＬたん\r\n\r\n").toUtf8());
  const QByteArray head = home_.readBytes(QStringLiteral("head.txt"));
  EXPECT_TRUE(head.startsWith("HTTP/1.1 200 OK\r\n")) << head.constData();
  EXPECT_TRUE(head.contains("Content-Type: text/plain; charset=UTF-8\r\n")) << head.constData();
  // A plain TCP client keeps its immediate answer on the same port.
  EXPECT_EQ(tcpRequest(port, "EXECUTE SSTP/1.4\r\nCommand: GetName\r\nScript: \\e\r\n\r\n"), QByteArray("SSTP/1.4 200 OK\r\n\r\n"));
}

// A page server on a port of its own: the page that posts to Ferrund, and the place the page
// reports what it got.
class PageServer {
 public:
  // Listens on a free local port and answers each request once, then closes the connection.
  PageServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
          const QByteArray got = s->readAll();
          // Only the request line is read; its second word is the target.
          const QByteArray line = got.left(got.indexOf("\r\n"));
          const QList<QByteArray> parts = line.split(' ');
          const QByteArray target = parts.value(1);
          QByteArray body;
          // A report arrives as /report?r= followed by percent-encoded text (10 is the length of
          // that prefix); any other target gets the posting page.
          if (target.startsWith("/report?r=")) {
            reports_ << QString::fromUtf8(QByteArray::fromPercentEncoding(target.mid(10)));
          } else {
            body = page_;
          }
          // Reports get an empty body; Connection: close together with disconnectFromHost ends
          // every exchange after one answer.
          s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body);
          s->disconnectFromHost();
        });
        // Each socket deletes itself once the connection is closed.
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }
  void setPage(const QByteArray& page) { page_ = page; }
  const QStringList& reports() const { return reports_; }

 private:
  QTcpServer server_;
  QByteArray page_;
  QStringList reports_;
};

QByteArray postingPage(quint16 ferrundPort, const QByteArray& reportBase) {
  return "<!doctype html><meta charset=utf-8><script>\n"
         "function report(s){new Image().src='" + reportBase + "/report?r='+encodeURIComponent(s);}\n"
         "fetch('http://127.0.0.1:" + QByteArray::number(ferrundPort) + "/api/sstp/v1',{method:'POST',headers:{'Content-Type':'text/plain'},"
         "body:'EXECUTE SSTP/1.4\\r\\nCommand: GetName\\r\\nCharset: UTF-8\\r\\n\\r\\n'})"
         ".then(r=>r.text()).then(t=>report('ok:'+t)).catch(e=>report('refused'));\n"
         "</script>";
}

TEST_F(RelayToPelorin, BrowserPagesReachTheViewerOnlyFromLocalOrAllowedOrigins) {
  if (!QFileInfo(kChromium).isExecutable()) GTEST_SKIP() << "chromium is not installed";
  startViewer();
  PageServer pages;
  const QByteArray pagesAt = "http://127.0.0.1:" + QByteArray::number(pages.port());
  FerrundProcess ferrund(home_.path(), {QStringLiteral("--ports"), QStringLiteral("0"), QStringLiteral("--allow-origin"),
                                        QStringLiteral("http://allowed.test:%1").arg(pages.port())});
  const quint16 port = ferrund.port(0);
  ASSERT_NE(port, 0) << ferrund.errors().constData();
  // Served pages report relative to their own origin, which is always the page server.
  pages.setPage(postingPage(port, ""));
  // The local-file copy reports to the page server's absolute address.
  home_.writeBytes(QStringLiteral("page.html"), postingPage(port, pagesAt));
  struct Case {
    QString url;
    bool reaches;
  } cases[] = {
      {QStringLiteral("http://127.0.0.1:%1/page.html").arg(pages.port()), true},
      {QUrl::fromLocalFile(home_.file(QStringLiteral("page.html"))).toString(), true},
      {QStringLiteral("http://allowed.test:%1/page.html").arg(pages.port()), true},
      {QStringLiteral("http://elsewhere.test:%1/page.html").arg(pages.port()), false},
  };
  // The four cases are a loopback page, a local file, the allowed origin and an origin that is
  // neither.
  for (const Case& c : cases) {
    // A fresh profile for each case, so nothing carries over between browser runs.
    QTemporaryDir profile;
    QProcess browser;
    // The browser's complaints about a desktop without a session bus are no part of the test.
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());
    const qsizetype before = pages.reports().size();
    browser.start(kChromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                              QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                              QStringLiteral("--host-resolver-rules=MAP *.test 127.0.0.1"), QStringLiteral("--user-data-dir=") + profile.path(),
                              c.url});
    // A case is done when a new report arrives, within 60 seconds; the browser is killed either
    // way before the result is checked.
    const bool reported = spinUntil([&] { return pages.reports().size() > before; }, 60000);
    browser.kill();
    browser.waitForFinished(5000);
    ASSERT_TRUE(reported) << c.url.toStdString();
    // The last report is the one this case produced, since the count was taken before the browser
    // started.
    const QString got = pages.reports().last();
    EXPECT_EQ(got, c.reaches ? QStringLiteral("ok:SSTP/1.4 200 OK\r\nＰＬたん\r\n\r\n") : QStringLiteral("refused")) << c.url.toStdString();
  }
}

TEST(FerrundProgram, ListensOnChosenPortsWhileTheDefaultOnesAreHeld) {
  RuntimeDir runtime;
  testing_support::TempHome home;
  // Someone else's Ferrund, or this test: the default ports are taken either way.
  PortHolder first(9801), second(9821);
  // Two listeners on ports the program chooses, which must differ from each other.
  FerrundProcess ferrund(home.path(), {QStringLiteral("--ports"), QStringLiteral("0,0")});
  const quint16 a = ferrund.port(0);
  const quint16 b = ferrund.port(1);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);
  // Both listeners must answer a SEND with 200 OK even with no viewer running.
  for (quint16 p : {a, b}) EXPECT_EQ(tcpRequest(p, "SEND SSTP/1.4\r\nScript: x\r\n\r\n"), QByteArray("SSTP/1.4 200 OK\r\n\r\n")) << p;
  // The blocked-port check runs only when this test holds 9801 itself.
  if (!first.held) return;
  FerrundProcess blocked(home.path(), {QStringLiteral("--ports"), QStringLiteral("9801")});
  QByteArray said;
  // Standard error is gathered until its first whole line, for up to 15 seconds.
  spinUntil(
      [&] {
        said += blocked.errors();
        return said.contains('\n');
      },
      15000);
  // The message names the listener index and the port, followed by the system's reason.
  EXPECT_TRUE(said.startsWith("ferrund: listener 0 cannot open port 9801: ")) << said.constData();
}

// Each case runs the program once; with exit 0 the text is looked for on standard output,
// otherwise on standard error, as a substring.
TEST(FerrundProgram, CommandLine) {
  struct Case {
    QStringList args;
    int exitCode;
    const char* said;  // on standard output (exit 0) or standard error
  } cases[] = {
      {{QStringLiteral("--help")}, 0, "ferrund [--home DIR] [--bind ADDRESS]"},
      {{QStringLiteral("--bind"), QStringLiteral("not-an-address")}, 2, "--bind not-an-address is no IP address"},
      {{QStringLiteral("--port"), QStringLiteral("1")}, 2, "ferrund [--home DIR] [--bind ADDRESS]"},
      {{QStringLiteral("--ports"), QStringLiteral("1,2,3,4")}, 2, "--ports 1,2,3,4 is not one to three ports"},
      {{QStringLiteral("--ports"), QStringLiteral("70000")}, 2, "--ports 70000 is not one to three ports"},
      {{QStringLiteral("--ports"), QStringLiteral("a")}, 2, "--ports a is not one to three ports"},
  };
  RuntimeDir runtime;
  testing_support::TempHome home;
  // An unknown option such as --port prints the usage text and exits 2, the same as a bad value.
  for (const Case& c : cases) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(kFerrund, QStringList{QStringLiteral("--home"), home.path()} + c.args);
    // A program that does not end within 10 seconds fails the case instead of hanging the test.
    ASSERT_TRUE(p.waitForFinished(10000)) << c.args.join(' ').toStdString();
    EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
    const QByteArray said = c.exitCode == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
    EXPECT_TRUE(said.contains(c.said)) << said.constData();
  }
}

}  // namespace
