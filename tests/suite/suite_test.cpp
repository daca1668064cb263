// The whole suite in one home and one runtime folder: Kavrel installs a ghost, a real Pelorin
// publishes it, and Ferrund, Melodane, Vemmick, sstp-send, Tablino and Pausel each meet it the
// way a user's desktop would have them meet.
//
// Pelorin keeps its log in memory only, so what it accepted is read from outside through its
// queue: a long time-critical script holds the playback from the start, every request it
// accepts after that waits in the ring, and EXECUTE GetQueue tells their number and their
// Shift_JIS bytes. Requests are logged exactly when they are queued.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>

#include <csignal>
#include <optional>
#include <unistd.h>

#include "kavrel/kavrel_state.h"
#include "platform/codepage.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "tcp_support.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/message_box.h"
#include "shared/sstp_client.h"
#include "test_support.h"
#include "vemmick/frm_main.h"

using platform_testing::ProcessRun;
using platform_testing::RuntimeDir;
using platform_testing::runProcess;
using platform_testing::spinUntil;

namespace {

QString bin(const char* name) { return QStringLiteral(TEST_BIN_DIR "/") + QString::fromLatin1(name); }

const QString kSakura = QStringLiteral("霧島キリ");
const QString kKero = QStringLiteral("ぽこ");
const QString kPair = kSakura + QLatin1Char(',') + kKero;


// What EXECUTE GetQueue tells: the scripts waiting in the ring and their Shift_JIS bytes.
struct Queue {
  int count = -1;
  qint64 bytes = -1;
  bool operator==(const Queue&) const = default;
};

void PrintTo(const Queue& q, std::ostream* os) { *os << q.count << " scripts of " << q.bytes << " bytes"; }

std::string describe(const std::vector<FMOEntry>& entries) {
  QString out;
  for (const FMOEntry& e : entries) out += e.Id + QLatin1Char(' ') + QString::number(e.HWnd) + QLatin1Char(' ') + e.Name + QLatin1Char(',') + e.KeroName + QStringLiteral("; ");
  return out.toStdString();
}

// Bytes a script takes in the queue: Shift_JIS, closed with "\e".
qint64 queued(const QString& script) {
  return platform::cp932Width(script.endsWith(QStringLiteral("\\e")) ? script : script + QStringLiteral("\\e"));
}

class Suite : public ::testing::Test {
 protected:
  void SetUp() override {
    // A box would wait for a person; here it takes its default answer.
    suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
    mdlGhostList::SetErrorBox([](const QString&, const QString&) {});
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Melodane offers its media controls on the session bus; none is wanted here.
    env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home_.file(QStringLiteral("no-bus")));
  }

  void TearDown() override {
    for (QProcess* p : {&melodane_, &relay_, &viewer_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
    suiteBox::setHandler({});
    mdlGhostList::SetErrorBox(nullptr);
    mdlSstpClient::SetClientOptions({});
    mdlSstpClient::SetClientWindow(0);
    mdlGhost::ResetGhostTable();
  }

  void start(QProcess& p, const QString& program, const QStringList& args) {
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(env_);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    ASSERT_TRUE(p.waitForStarted(5000)) << program.toStdString();
  }

  ProcessRun run(const char* program, const QStringList& args, const QByteArray& input = {}) {
    return runProcess(bin(program), args, input, 30000);
  }

  // An EXECUTE request from a client window of this process; the response text.
  QString execute(const QString& command) {
    std::optional<QString> response;
    platform::WindowEndpoint client([&](const platform::WindowMessage& m) -> int64_t {
      if (m.kind == platform::MessageKind::CopyData && m.dwData == 9801) {
        QByteArray b = m.payload;
        if (b.endsWith('\0')) b.chop(1);
        response = platform::fromCp932(b);
      }
      return 1;
    });
    const QByteArray request = platform::toCp932(QStringLiteral("EXECUTE SSTP/1.4\r\nCommand: ") + command + QStringLiteral("\r\nHWnd: ") +
                                                 QString::number(client.handle()) + QStringLiteral("\r\nCharset: Shift_JIS\r\n"));
    platform::sendCopyData(viewerWindow_, client.handle(), 9801, request);
    spinUntil([&] { return response.has_value(); }, 3000);
    return response.value_or(QString());
  }

  // Asks at most every 20 ms, so that waiting does not take the processor from the programs.
  Queue queue() {
    while (lastAsked_.isValid() && lastAsked_.elapsed() < 20) spinUntil([&] { return lastAsked_.elapsed() >= 20; });
    lastAsked_.start();
    const QStringList lines = execute(QStringLiteral("GetQueue")).split(QStringLiteral("\r\n"));
    if (lines.size() < 3 || lines[0] != QStringLiteral("SSTP/1.4 200 OK")) return {};
    return {lines[1].toInt(), lines[2].toLongLong()};
  }

  // Waits until the queue holds what was expected; its last state otherwise.
  Queue waitForQueue(const Queue& expected, int timeoutMs = 15000) {
    Queue now;
    spinUntil([&] { return (now = queue()) == expected; }, timeoutMs);
    return now;
  }

  // Pelorin's entries in the FMO as the shared client reads them.
  std::vector<FMOEntry> viewerEntries() {
    std::vector<FMOEntry> own;
    if (!mdlSstpClient::ReadFMOEntries()) return own;
    for (int i = 1; i <= mdlSstpClient::GetFMOEntryCount(); ++i)
      if (mdlSstpClient::GetFMOEntry(i).Id.startsWith(QStringLiteral("PELORIN"))) own.push_back(mdlSstpClient::GetFMOEntry(i));
    return own;
  }

  // --- the steps, in the order a user's desktop would take them --------------------------------

  void kavrelInstallsTheGhost() {
    mdlKavrel::SetProgramFolder(home_.path());
    ASSERT_EQ(mdlKavrel::LoadList(), 0);
    const mdlKavrel::DropOutcome out = mdlKavrel::InstallDropped({testing_support::fixture(QStringLiteral("ghosts/kiri/kiri.txt"))}, false);
    ASSERT_EQ(out.installed, 1) << out.log.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(mdlKavrel::SaveList());
    EXPECT_EQ(home_.read(QStringLiteral("ghost.txt")),
              QStringLiteral("INSTALL,,FMO,\"Ghost\\\"\r\nGHOST,霧島キリ,FMO,\"Ghost\\kiri.txt\"\r\n\r\n/EOF\r\n"));
    installed_ = home_.file(QStringLiteral("Ghost/kiri.txt"));
    ASSERT_TRUE(QFileInfo::exists(installed_));
    ASSERT_TRUE(QFileInfo::exists(home_.file(QStringLiteral("Ghost/kiri.png"))));
  }

  void pelorinPublishesTheGhost() {
    // Fast talk and no pause after a script, so that the start-up talk is over at once. Melodane's
    // lines keep their other sender actions but queue like everyone's, where they can be counted.
    home_.write(QStringLiteral("pl-set.ini"),
                QStringLiteral("MsgSpeedID=5\nWaitAfterSstpID=0\n"
                               "SenderActions=【確認】:10000000||SexyFont:11100000||Melodane:01001000\n"));
    start(viewer_, bin("pelorin"), {QStringLiteral("--home"), home_.path()});
    std::vector<FMOEntry> own;
    const bool announced = spinUntil(
        [&] {
          own = viewerEntries();
          return own.size() > 1 && own[1].Name == kSakura;
        },
        20000);
    // Its own ghost, the installed one, and the default target every client may ask for.
    ASSERT_TRUE(announced) << "Pelorin's entries in the FMO: " << describe(own);
    ASSERT_EQ(own.size(), 3u) << describe(own);
    const QString pairs[] = {QStringLiteral("ＰＬたん,うにゅうモドキ"), kPair, QStringLiteral("さくら,うにゅう")};
    for (size_t i = 0; i < own.size(); ++i) {
      EXPECT_EQ(own[i].Name + QLatin1Char(',') + own[i].KeroName, pairs[i]) << i;
      EXPECT_EQ(own[i].HWnd, own[0].HWnd) << i;
    }
    viewerWindow_ = own[0].HWnd;
    ASSERT_NE(viewerWindow_, 0);
    EXPECT_TRUE(QFileInfo::exists(runtime_.sakura() + QStringLiteral("/wnd/") + QString::number(viewerWindow_)));
    EXPECT_EQ(execute(QStringLiteral("GetNames")), QStringLiteral("SSTP/1.4 200 OK\r\nＰＬたん\r\nＰＬたん\r\n霧島キリ\r\n\r\n"));
  }

  void playbackIsHeld() {
    // Its waits last over a minute even at the fastest speed; the test ends long before.
    const QString hold = QStringLiteral("\\t") + QStringLiteral("\\w9").repeated(400);
    const ProcessRun r = run("sstp-send", {hold});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const Queue q = waitForQueue({0, 0});
    ASSERT_EQ(q, (Queue{0, 0})) << "the holding script never started";
    expected_ = q;
  }

  void ferrundRelaysATcpRequest() {
    const tcp_testing::PortHolder first(9801), second(9821);
    start(relay_, bin("ferrund"), {QStringLiteral("--home"), home_.path(), QStringLiteral("--ports"), QStringLiteral("0")});
    // The port the system gave, as Ferrund prints it.
    quint16 port = 0;
    const QByteArray prefix = "listener 0: port ";
    spinUntil(
        [&] {
          while (relay_.canReadLine()) {
            const QByteArray line = relay_.readLine().trimmed();
            if (line.startsWith(prefix)) port = static_cast<quint16>(line.mid(prefix.size()).toUInt());
          }
          return port != 0 || relay_.state() == QProcess::NotRunning;
        },
        15000);
    if (port == 0) {
      // The steps after this one do not build on it.
      ADD_FAILURE() << "Ferrund named no port it listens on";
      return;
    }

    const QString script = QStringLiteral("\\h\\s[5]リレーで届きました。\\e");
    const QByteArray request = platform::toCp932(QStringLiteral("SEND SSTP/1.4\r\nSender: 隣の机\r\nIfGhost: ") + kPair +
                                                 QStringLiteral("\r\nScript: ") + script + QStringLiteral("\r\nCharset: Shift_JIS\r\n\r\n"));
    ASSERT_EQ(tcp_testing::tcpRequest(port, request), QByteArray("SSTP/1.4 200 OK\r\n\r\n")) << "port " << port;
    expected_ = {1, queued(script)};
    const Queue q = waitForQueue(expected_);
    ASSERT_EQ(q, expected_) << "Pelorin did not take the relayed request";
  }

  void melodaneSingsThreeLines() {
    // Lines of 2, 6 and 10 bytes: each arrival leaves a total of its own, so the order shows.
    const QString song = home_.write(QStringLiteral("uta.txt"), QStringLiteral("@TITLE=三つの歌\n@IFGHOST=") + kPair +
                                                                           QStringLiteral("\n[00:01.00]一\n[00:02.00]二の歌\n[00:03.00]三番目の歌\n"));
    std::vector<Queue> wanted{expected_};
    const QString scripts[] = {QStringLiteral("\\_q\\u\\s[10]\\c\\h\\s[0]\\c\\e"),  // the balloons cleared before the song
                               QStringLiteral("\\h\\n一\\w8\\e"), QStringLiteral("\\h\\n二の歌\\w8\\e"), QStringLiteral("\\h\\n三番目の歌\\w8\\e")};
    for (const QString& s : scripts) wanted.push_back({wanted.back().count + 1, wanted.back().bytes + queued(s)});

    start(melodane_, bin("melodane"), {QStringLiteral("--home"), home_.path(), song});
    std::vector<Queue> seen;
    spinUntil(
        [&] {
          const Queue q = queue();
          if (seen.empty() || !(seen.back() == q)) seen.push_back(q);
          return q.count >= wanted.back().count || melodane_.state() == QProcess::NotRunning;
        },
        20000);
    EXPECT_EQ(seen, wanted) << "the queue after each line, from before the song";
    expected_ = wanted.back();

    // While it sings Melodane keeps the viewer quiet for everyone else; a person would wait the
    // lock out, the test lifts it once the song is stopped.
    ::kill(static_cast<pid_t>(melodane_.processId()), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return melodane_.state() == QProcess::NotRunning; }, 10000)) << "Melodane did not end";
    EXPECT_EQ(melodane_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(melodane_.exitCode(), 0);
    EXPECT_EQ(execute(QStringLiteral("Restore")), QStringLiteral("SSTP/1.4 200 OK\r\n\r\n"));
  }

  void vemmickTestsASurface() {
    frmMain checker;
    checker.Form_Load(installed_);
    ASSERT_TRUE(checker.Checked().Loaded);
    // Sprite 3, the last cell of kiri's first row, shows surface 3 and no other.
    checker.picView_MouseDown(Qt::RightButton, 3 * 48 + 10, 10);
    expected_ = {expected_.count + 1, expected_.bytes + queued(QStringLiteral("\\u\\s[-1]\\h\\s[-1]\\w2\\s[3]サーフィス３♪\\w8\\w8\\e"))};
    const Queue q = waitForQueue(expected_);
    ASSERT_EQ(q, expected_) << "the surface test did not reach Pelorin";
  }

  void sstpSendListsTheEntries() {
    const ProcessRun r = run("sstp-send", {QStringLiteral("--list")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const std::vector<FMOEntry> own = viewerEntries();
    ASSERT_EQ(own.size(), 3u) << describe(own);
    QString wanted;
    for (const FMOEntry& e : own)
      wanted += e.Id + QLatin1Char('\t') + QString::number(viewerWindow_) + QLatin1Char('\t') + e.Name + QLatin1Char('\t') + e.KeroName +
                QLatin1Char('\n');
    EXPECT_EQ(QString::fromUtf8(r.out), wanted);
    EXPECT_TRUE(wanted.contains(QStringLiteral("\tＰＬたん\tうにゅうモドキ\n")));
    EXPECT_TRUE(wanted.contains(QLatin1Char('\t') + kSakura + QLatin1Char('\t') + kKero + QLatin1Char('\n')));
  }

  void vemmickChecksTheInstalledGhost() {
    const ProcessRun r = run("vemmick", {QStringLiteral("--home"), home_.path(), QStringLiteral("--check"), installed_});
    // The sample's short date is a warning, nothing worse.
    EXPECT_EQ(r.exitCode, 1) << r.out.constData() << r.err.constData();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.startsWith(installed_ + QLatin1Char('\n'))) << r.out.constData();
    EXPECT_TRUE(out.contains(QStringLiteral(" [警　告]:キー[update]の値がYYYY/MM/DDの10文字の文字列ではありません\n"))) << r.out.constData();
    EXPECT_FALSE(out.contains(QStringLiteral("[エラー]"))) << r.out.constData();
  }

  void tablinoRendersTheInstalledGhost() {
    const QString pages = home_.file(QStringLiteral("pages"));
    const ProcessRun r = run("tablino", {QStringLiteral("--home"), home_.path(), QStringLiteral("--render"), installed_, QStringLiteral("--out"), pages});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString page = pages + QStringLiteral("/surfaceSheet1.bmp");
    EXPECT_EQ(QString::fromUtf8(r.out), page + QLatin1Char('\n'));
    // One A4 page: the table's width, ten rows of blocks and the head.
    EXPECT_EQ(QImage(page, "BMP").size(), QSize(502, 10 * 66 + 45));
  }

  void pauselFormatsATalkForTheGhost() {
    const ProcessRun r = run("pausel", {QStringLiteral("--home"), home_.path()}, QStringLiteral("\\h\\s[5]こんにちは。\\n\\w9またね\n").toUtf8());
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString formatted = QString::fromUtf8(r.out);
    ASSERT_EQ(formatted, QStringLiteral("\\_q\\h\\s[5]こ\\_w[50]ん\\_w[50]に\\_w[50]ち\\_w[50]は。\\n\\_w[550]ま\\_w[50]た\\_w[50]ね\\e\n"));
    const ProcessRun sent = run("sstp-send", {QStringLiteral("--ghost"), kPair, formatted.trimmed()});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.constData();
    EXPECT_EQ(sent.out, QByteArray("SSTP/1.4 200 OK\r\n\r\n"));
    expected_ = {expected_.count + 1, expected_.bytes + queued(formatted.trimmed())};
    const Queue q = waitForQueue(expected_);
    ASSERT_EQ(q, expected_) << "Pelorin did not take Pausel's script";
  }

  void pelorinEndsOnSigterm() {
    const QString endpoint = runtime_.sakura() + QStringLiteral("/wnd/") + QString::number(viewerWindow_);
    ::kill(static_cast<pid_t>(viewer_.processId()), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return viewer_.state() == QProcess::NotRunning; }, 15000)) << "Pelorin did not end";
    EXPECT_EQ(viewer_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer_.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(endpoint));
    EXPECT_TRUE(viewerEntries().empty());
  }

  RuntimeDir runtime_;
  testing_support::TempHome home_;
  QProcessEnvironment env_;
  QProcess viewer_;
  QProcess relay_;
  QProcess melodane_;
  platform::WindowHandle viewerWindow_ = 0;
  QString installed_;
  Queue expected_;
  QElapsedTimer lastAsked_;
};

// Each step names itself in a failure, and a broken step stops the ones that build on it.
#define STEP(what)                   \
  do {                               \
    SCOPED_TRACE("step: " #what);    \
    what();                          \
    if (HasFatalFailure()) return;   \
  } while (false)

TEST_F(Suite, EveryProgramMeetsTheInstalledGhost) {
  STEP(kavrelInstallsTheGhost);
  STEP(pelorinPublishesTheGhost);
  STEP(playbackIsHeld);
  STEP(ferrundRelaysATcpRequest);
  STEP(melodaneSingsThreeLines);
  STEP(vemmickTestsASurface);
  STEP(sstpSendListsTheEntries);
  STEP(vemmickChecksTheInstalledGhost);
  STEP(tablinoRendersTheInstalledGhost);
  STEP(pauselFormatsATalkForTheGhost);
  STEP(pelorinEndsOnSigterm);
}

}  // namespace
