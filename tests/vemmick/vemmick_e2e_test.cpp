// The surface test against the real viewer: pelorin runs in a temporary home and runtime folder,
// Vemmick's window finds it in the FMO and sends the test script on a right click.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <optional>

#include "platform/codepage.h"
#include "platform/platform_support.h"
#include "platform/suite_folder.h"
#include "platform/window_endpoint.h"
#include "shared/message_box.h"
#include "shared/sstp_client.h"
#include "test_support.h"
#include "vemmick/frm_main.h"

using platform_testing::spinUntil;

namespace {

// Starts the pelorin viewer as a child process with its own home folder and the offscreen Qt
// platform, waits until it shows up in the FMO, and keeps entry 1 for sending requests to it.
class VemmickOnPelorin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every message box is answered Ok, so no dialog can stop the test.
    suiteBox::setHandler([](const suiteBox::Request&) { return suiteBox::Answer::Ok; });
    // The suite folder is the temporary home, so paths the form takes from the suite folder point
    // there.
    platform::setSuiteFolder(home_.path());
    viewerHome_.write(QStringLiteral("pl-set.ini"), QStringLiteral("MsgSpeedID=5\nWaitAfterSstpID=0\n"));
    viewer_.setProgram(QStringLiteral(TEST_BIN_DIR "/pelorin"));
    viewer_.setArguments({QStringLiteral("--home"), viewerHome_.path()});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the viewer run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    viewer_.setProcessEnvironment(env);
    viewer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer_.start();
    ASSERT_TRUE(viewer_.waitForStarted(5000));
    // The test cannot go on until the FMO can be read, that is, until the viewer has announced its
    // window there.
    ASSERT_TRUE(spinUntil([&] { return mdlSstpClient::ReadFMOEntries(); }));
    viewerEntry_ = mdlSstpClient::GetFMOEntry(1);
  }
  void TearDown() override {
    // Kill the viewer only if it is still running, then wait for it to finish, so no viewer
    // outlives the test.
    if (viewer_.state() != QProcess::NotRunning) {
      viewer_.kill();
      viewer_.waitForFinished(5000);
    }
    suiteBox::setHandler({});
    mdlSstpClient::SetClientOptions({});
    mdlSstpClient::SetClientWindow(0);
  }

  // An EXECUTE request from a client window of this process; the response text.
  QString execute(const QString& command) {
    // This stays empty until the viewer's reply arrives at the client window below.
    std::optional<QString> response;
    platform::WindowEndpoint client([&](const platform::WindowMessage& m) -> int64_t {
      // Only a CopyData message carrying the same 9801 as the request counts as the reply; a
      // trailing NUL is dropped before decoding.
      if (m.kind == platform::MessageKind::CopyData && m.dwData == 9801) {
        QByteArray b = m.payload;
        if (b.endsWith('\0')) b.chop(1);
        response = platform::fromCp932(b);
      }
      return 1;
    });
    const QByteArray request = platform::toCp932(QStringLiteral("EXECUTE SSTP/1.4\r\nCommand: ") + command + QStringLiteral("\r\nHWnd: ") +
                                                 QString::number(client.handle()) + QStringLiteral("\r\nCharset: Shift_JIS\r\n"));
    // The client window's handle goes in the HWnd header and is also passed as the sender, so the
    // reply comes back to that window.
    platform::sendCopyData(viewerEntry_.HWnd, client.handle(), 9801, request);
    // If no reply comes within the wait, an empty string is returned and the caller's comparison
    // fails.
    spinUntil([&] { return response.has_value(); }, 2000);
    return response.value_or(QString());
  }

  // Declared first, the runtime folder is built before the viewer starts and destroyed after the
  // process object.
  platform_testing::RuntimeDir runtime_;
  testing_support::TempHome home_;
  testing_support::TempHome viewerHome_;
  QProcess viewer_;
  FMOEntry viewerEntry_;
};

}  // namespace

TEST_F(VemmickOnPelorin, RightClickQueuesTheSurfaceScriptInTheViewer) {
  // A definition for the viewer's own ghost, so that the information line promises a target.
  QImage sheet(480, 128, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  ASSERT_TRUE(sheet.save(home_.file(QStringLiteral("pl.png"))));
  // The definition uses the viewer's own sakura and kero names, so the form's running-ghost check
  // finds a match.
  const QString path = home_.write(QStringLiteral("pl.txt"), QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\nsakura=") + viewerEntry_.Name +
                                                                 QStringLiteral("\nunyu=") + viewerEntry_.KeroName +
                                                                 QStringLiteral("\ncraftman=x\nupdate=2003/07/09\nsurfacefile=pl.png\n"
                                                                                "surface=0-11:*\n"));
  frmMain form;
  form.Form_Load(path);
  ASSERT_TRUE(form.Checked().Loaded);
  // The info line offers right-click support only because a running ghost has this definition's
  // sakura name.
  EXPECT_TRUE(form.lblInfo->text().endsWith(QStringLiteral("　　右クリックサポートＯＫ")));

  // A long time-critical script keeps the viewer busy, so the test script waits in its queue.
  QString hold = QStringLiteral("\\t") + QStringLiteral("\\w9").repeated(200);
  // The hold script is \t followed by 200 copies of \w9.
  ASSERT_TRUE(mdlSstpClient::SendScriptRequest(hold, QString(), QStringLiteral("hold"), QString()));
  // Poll until GetQueue reports 0 and 0. At that point the hold script is no longer waiting in the
  // queue, and the next two scripts have to queue behind it.
  ASSERT_TRUE(spinUntil([&] { return execute(QStringLiteral("GetQueue")) == QStringLiteral("SSTP/1.4 200 OK\r\n0\r\n0\r\n\r\n"); }));

  // Point (250, 74) falls in column 5, row 1, which is sprite 15. The definition's surface=0-11
  // leaves sprite 15 without a surface, so it gets the undefined script. Point (154, 10) is sprite
  // 3.
  form.picView_MouseDown(Qt::RightButton, 5 * 48 + 10, 64 + 10);  // sprite 15: no surface
  form.picView_MouseDown(Qt::RightButton, 3 * 48 + 10, 10);       // sprite 3: surface 3
  // The expected queue size is the sum of the code page 932 byte widths of the two scripts, in the
  // order they were clicked.
  const qint64 bytes = platform::cp932Width(QStringLiteral("\\u\\s[10]\\h\\s[0]\\w2\\サーフィス未定義。\\w8\\w8\\e")) +
                       platform::cp932Width(QStringLiteral("\\u\\s[-1]\\h\\s[-1]\\w2\\s[3]サーフィス３♪\\w8\\w8\\e"));
  EXPECT_EQ(execute(QStringLiteral("GetQueue")), QStringLiteral("SSTP/1.4 200 OK\r\n2\r\n") + QString::number(bytes) + QStringLiteral("\r\n\r\n"));
}
