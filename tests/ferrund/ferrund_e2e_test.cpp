// Ferrund between real programs: sstp-send speaks TCP to it, a running Pelorin found in the FMO
// plays what it relays; and the ferrund executable's command line.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QTcpServer>

#include <memory>
#include <optional>

#include "ferrund/frm_receiver.h"
#include "platform/codepage.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "shared/message_box.h"
#include "shared/sstp_client.h"
#include "ferrund_test_support.h"
#include "test_support.h"

using platform_testing::RuntimeDir;
using platform_testing::spinUntil;

using ferrund_testing::freePort;

namespace {

const QString kPelorin = QStringLiteral(TEST_BIN_DIR "/pelorin");
const QString kFerrund = QStringLiteral(TEST_BIN_DIR "/ferrund");
const QString kSend = QStringLiteral(TEST_BIN_DIR "/sstp-send");

class RelayToPelorin : public ::testing::Test {
 protected:
  void SetUp() override {
    suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
  }
  void TearDown() override {
    relay_.reset();
    if (viewer_.state() != QProcess::NotRunning) {
      viewer_.kill();
      viewer_.waitForFinished(5000);
    }
    suiteBox::setHandler({});
  }

  // The viewer, fast and without waits after a script, announced in the FMO.
  void startViewer() {
    home_.write(QStringLiteral("pl-set.ini"), QStringLiteral("MsgSpeedID=5\nWaitAfterSstpID=0\n"));
    viewer_.setProgram(kPelorin);
    viewer_.setArguments({QStringLiteral("--home"), home_.path()});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    viewer_.setProcessEnvironment(env);
    viewer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer_.start();
    ASSERT_TRUE(viewer_.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return mdlSstpClient::ReadFMOEntries() && mdlSstpClient::GetFMOEntry(1).Name == QStringLiteral("ＰＬたん"); }));
    viewerWindow_ = mdlSstpClient::GetFMOEntry(1).HWnd;
  }

  void startRelay() {
    relay_ = std::make_unique<frmReceiver>();
    port_ = freePort();
    relay_->ChangePort(0, QString::number(port_));
    relay_->SetBox(1, mdlRelay::ListenerBox::Off);
    ASSERT_TRUE(relay_->Form_Load());
    ASSERT_EQ(relay_->RelayTargetHandle(), viewerWindow_);
    EXPECT_EQ(relay_->lblPLname->text(), QStringLiteral("Pelorin."));
  }

  platform_testing::ProcessRun send(const QStringList& args) { return platform_testing::runProcess(kSend, args); }

  // The viewer's queue as EXECUTE GetQueue tells it: count and Shift_JIS bytes.
  QString queue() {
    std::optional<QString> response;
    platform::WindowEndpoint client([&](const platform::WindowMessage& m) -> int64_t {
      QByteArray b = m.payload;
      if (b.endsWith('\0')) b.chop(1);
      response = platform::fromCp932(b);
      return 1;
    });
    platform::sendCopyData(viewerWindow_, client.handle(), 9801,
                           "EXECUTE SSTP/1.4\r\nCommand: GetQueue\r\nHWnd: " + QByteArray::number(client.handle()) + "\r\n");
    spinUntil([&] { return response.has_value(); }, 3000);
    return response.value_or(QString());
  }

  // A long time-critical script keeps the viewer busy, so that what comes next stays queued.
  void holdPlayback() {
    ASSERT_EQ(send({QStringLiteral("\\t") + QStringLiteral("\\w9").repeated(200)}).exitCode, 0);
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
  for (const char* charset : {"Shift_JIS", "UTF-8", "EUC-JP"}) {
    const platform_testing::ProcessRun r =
        send({QStringLiteral("--tcp"), where, QStringLiteral("--charset"), QString::fromLatin1(charset), QStringLiteral("\\h\\s[5]こんにちは")});
    EXPECT_EQ(r.exitCode, 0) << charset << r.err.constData();
    EXPECT_EQ(r.out, QByteArray("SSTP/1.4 200 OK\r\n\r\n")) << charset;
    ++relayed;
    EXPECT_TRUE(spinUntil([&] { return queue() == QStringLiteral("SSTP/1.4 200 OK\r\n%1\r\n%2\r\n\r\n").arg(relayed).arg(19 * relayed); }))
        << charset << " " << queue().toStdString();
  }
  EXPECT_EQ(relay_->LogText().count(QStringLiteral("[DS]:送信[") + QString::number(viewerWindow_) + QStringLiteral("]")), 3);
}

TEST(FerrundProgram, CommandLine) {
  struct Case {
    QStringList args;
    int exitCode;
    const char* said;  // on standard output (exit 0) or standard error
  } cases[] = {
      {{QStringLiteral("--help")}, 0, "ferrund [--home DIR] [--bind ADDRESS]"},
      {{QStringLiteral("--bind"), QStringLiteral("not-an-address")}, 2, "--bind not-an-address is no IP address"},
      {{QStringLiteral("--port"), QStringLiteral("1")}, 2, "ferrund [--home DIR] [--bind ADDRESS]"},
  };
  RuntimeDir runtime;
  testing_support::TempHome home;
  for (const Case& c : cases) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(kFerrund, QStringList{QStringLiteral("--home"), home.path()} + c.args);
    ASSERT_TRUE(p.waitForFinished(10000)) << c.args.join(' ').toStdString();
    EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
    const QByteArray said = c.exitCode == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
    EXPECT_TRUE(said.contains(c.said)) << said.constData();
  }
}

}  // namespace
