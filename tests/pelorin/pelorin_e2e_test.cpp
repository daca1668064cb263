// The real pelorin executable in a temporary home and runtime folder, reached the way other
// programs reach it: sstp-send, and a client window of this test process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"
#include "shared/sstp_client.h"
#include "shared/textfile.h"
#include "test_support.h"

using platform_testing::RuntimeDir;
using platform_testing::spinUntil;

namespace {

const QString kPelorin = QStringLiteral(TEST_BIN_DIR "/pelorin");
const QString kSend = QStringLiteral(TEST_BIN_DIR "/sstp-send");

struct SendRun {
  int exitCode = -1;
  QString out;
};

SendRun sstpSend(const QStringList& args, const QByteArray& input = {}) {
  const platform_testing::ProcessRun r = platform_testing::runProcess(kSend, args, input);
  return {r.exitCode, QString::fromUtf8(r.out)};
}

QString statusLine(const QString& response) { return response.section(QStringLiteral("\r\n"), 0, 0); }

class PelorinRun : public ::testing::Test {
 protected:
  void TearDown() override {
    if (viewer_.state() != QProcess::NotRunning) {
      viewer_.kill();
      viewer_.waitForFinished(5000);
    }
  }

  // Starts the viewer with `settings` lines in its settings file and waits until it is
  // announced in the FMO.
  // The viewer talks fast here, so that its boot talk is over at once and what the tests send
  // plays next.
  void start(const QStringList& settings = {}) {
    const QStringList lines = QStringList{QStringLiteral("MsgSpeedID=5"), QStringLiteral("WaitAfterSstpID=0")} + settings;
    home_.write(QStringLiteral("pl-set.ini"), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    launch();
    waitUntilAnnounced();
  }

  // Starts the viewer on whatever the home holds.
  void launch() {
    viewer_.setProgram(kPelorin);
    viewer_.setArguments({QStringLiteral("--home"), home_.path()});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    viewer_.setProcessEnvironment(env);
    viewer_.setProcessChannelMode(channels_);
    viewer_.start();
    ASSERT_TRUE(viewer_.waitForStarted(5000));
  }

  void waitUntilAnnounced() {
    ASSERT_TRUE(spinUntil([&] {
      if (!mdlSstpClient::ReadFMOEntries()) return false;
      return mdlSstpClient::GetFMOEntry(1).Name == QStringLiteral("ＰＬたん");
    }));
    hwnd_ = mdlSstpClient::GetFMOEntry(1).HWnd;
    ASSERT_NE(hwnd_, 0);
  }

  // A request from a client window of this process; the response that came back, if any.
  std::optional<QString> request(const QByteArray& bytes, int waitMs = 2000) {
    std::optional<QString> response;
    platform::WindowEndpoint client([&](const platform::WindowMessage& m) -> int64_t {
      if (m.kind == platform::MessageKind::CopyData && m.dwData == 9801) {
        QByteArray b = m.payload;
        if (b.endsWith('\0')) b.chop(1);
        response = platform::fromCp932(b);
      }
      return 1;
    });
    QByteArray payload = bytes;
    payload.replace("%HWND%", QByteArray::number(client.handle()));
    EXPECT_EQ(platform::sendCopyData(hwnd_, client.handle(), 9801, payload), 1);
    spinUntil([&] { return response.has_value(); }, waitMs);
    return response;
  }

  // Plays a long time-critical script, which nothing interrupts, so that what comes next waits
  // in the queue where the test can count it: its waits last even at the fastest speed.
  static QString holdScript() { return QStringLiteral("\\t") + QStringLiteral("\\w9").repeated(200); }
  void holdPlayback() {
    ASSERT_EQ(sstpSend({holdScript()}).exitCode, 0);
    ASSERT_TRUE(spinUntil([&] { return execute(QStringLiteral("GetQueue")) == QStringLiteral("SSTP/1.4 200 OK\r\n0\r\n0\r\n\r\n"); }));
  }

  QString execute(const QString& command) {
    return request(platform::toCp932(QStringLiteral("EXECUTE SSTP/1.4\r\nCommand: ") + command +
                                      QStringLiteral("\r\nHWnd: %HWND%\r\nCharset: Shift_JIS\r\n")))
        .value_or(QString());
  }

  RuntimeDir runtime_;
  testing_support::TempHome home_;
  QProcess viewer_;
  QProcess::ProcessChannelMode channels_ = QProcess::ForwardedErrorChannel;
  int32_t hwnd_ = 0;
};

TEST_F(PelorinRun, AnswersSendAndQueuesTheScript) {
  start();
  holdPlayback();
  SendRun r = sstpSend({QStringLiteral("\\h\\s[5]こんにちは")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, QStringLiteral("SSTP/1.4 200 OK\r\n\r\n"));
  // "\h\s[5]こんにちは\e": 2 + 5 + 10 + 2 bytes in Shift_JIS.
  EXPECT_EQ(execute(QStringLiteral("GetQueue")), QStringLiteral("SSTP/1.4 200 OK\r\n1\r\n19\r\n\r\n"));
}

TEST_F(PelorinRun, ExecuteCommands) {
  start();
  EXPECT_EQ(execute(QStringLiteral("GetName")), QStringLiteral("SSTP/1.4 200 OK\r\nＰＬたん\r\n\r\n"));
  EXPECT_EQ(execute(QStringLiteral("GetNames")), QStringLiteral("SSTP/1.4 200 OK\r\nＰＬたん\r\nＰＬたん\r\n\r\n"));
  EXPECT_TRUE(execute(QStringLiteral("GetVersion")).startsWith(QStringLiteral("SSTP/1.4 200 OK\r\nPELORIN Ver. R")));
  EXPECT_EQ(execute(QStringLiteral("getname")), QStringLiteral("SSTP/1.4 501 Not Implemented\r\n\r\n"));
  const QString status = execute(QStringLiteral("GetServerStatus"));
  EXPECT_TRUE(status.contains(QStringLiteral("\r\nX-PL-PLGSettingFile: ") + home_.path() + QStringLiteral("ghost.txt\r\n")));
  EXPECT_TRUE(status.contains(QStringLiteral("\r\nX-PL-MainFmoName: Sakura\r\n")));
}

TEST_F(PelorinRun, RequestsWithoutWindowOrKnownMethod) {
  start();
  // No "HWnd:": dropped without a response.
  EXPECT_FALSE(request(platform::toCp932(QStringLiteral("SEND SSTP/1.4\r\nScript: x\r\n")), 500));
  EXPECT_EQ(request("GIVE SSTP/1.4\r\nHWnd: %HWND%\r\n").value_or(QString()),
            QStringLiteral("SSTP/1.4 501 Not Implemented\r\n\r\n"));
  EXPECT_EQ(request("send SSTP/1.4\r\nHWnd: %HWND%\r\nScript: x\r\n").value_or(QString()),
            QStringLiteral("SSTP/1.4 501 Not Implemented\r\n\r\n"));
  // A cut EUC-JP character: the viewer says so in a talk, the request gets no response.
  EXPECT_FALSE(request("SEND SSTP/1.4\r\nHWnd: %HWND%\r\nCharset: EUC-JP\r\nScript: \xa4", 500));
  EXPECT_EQ(execute(QStringLiteral("GetQueue")), QStringLiteral("SSTP/1.4 200 OK\r\n0\r\n0\r\n\r\n"));
}

TEST_F(PelorinRun, DecodesEveryCharset) {
  start();
  holdPlayback();
  const QString script = QStringLiteral("今日はｶﾀｶﾅもＯＫ");
  qint64 bytes = 0;
  for (const char* charset : {"UTF-8", "Shift_JIS", "EUC-JP", "ISO-2022-JP"}) {
    if (QByteArray(charset) == "ISO-2022-JP") continue;  // half-width katakana has no place there
    SendRun r = sstpSend({QStringLiteral("--charset"), QString::fromLatin1(charset), script});
    EXPECT_EQ(r.exitCode, 0) << charset;
    bytes += platform::cp932Width(script) + 2;
  }
  SendRun r = sstpSend({QStringLiteral("--charset"), QStringLiteral("ISO-2022-JP"), QStringLiteral("漢字とかな")});
  EXPECT_EQ(r.exitCode, 0);
  bytes += 10 + 2;
  // The queue counts the scripts' Shift_JIS bytes, so a wrong decoding shows here.
  EXPECT_EQ(execute(QStringLiteral("GetQueue")), QStringLiteral("SSTP/1.4 200 OK\r\n4\r\n") + QString::number(bytes) + QStringLiteral("\r\n\r\n"));
}

TEST_F(PelorinRun, OverlongLineEndsInUtf8CannotRedirectTheResponse) {
  start();
  std::optional<QString> stolen;
  platform::WindowEndpoint victim([&](const platform::WindowMessage& m) -> int64_t {
    if (m.kind == platform::MessageKind::CopyData && m.dwData == 9801) stolen = platform::fromCp932(m.payload);
    return 1;
  });
  const QByteArray crlf("\xE0\x80\x8D\xE0\x80\x8A");
  const QByteArray forged = "HWnd: " + QByteArray::number(victim.handle());
  // sstp-send puts its own window right after the request line, so the forged line rides on
  // the request line itself to come first.
  const platform_testing::ProcessRun viaSend = platform_testing::runProcess(
      kSend, {QStringLiteral("--hwnd"), QString::number(hwnd_), QStringLiteral("--request"), QStringLiteral("-")},
      "SEND SSTP/1.4" + crlf + forged + "\nCharset: UTF-8\nScript: hi\n");
  EXPECT_TRUE(viaSend.out.startsWith("SSTP/1.4 ")) << viaSend.out.toStdString() << viaSend.err.toStdString();
  // The relay's way: the script's line carries the forged header before the real one.
  EXPECT_EQ(request("SEND SSTP/1.4\r\nScript: hi" + crlf + forged + crlf + "\r\nHWnd: %HWND%\r\nCharset: UTF-8\r\n").value_or(QString()),
            QStringLiteral("SSTP/1.4 200 OK\r\n\r\n"));
  EXPECT_FALSE(stolen.has_value()) << stolen.value_or(QString()).toStdString();
}

TEST_F(PelorinRun, FullRingAndBufferOffAnswer409) {
  start();
  holdPlayback();
  for (int i = 0; i < 32; ++i)
    ASSERT_EQ(statusLine(request("SEND SSTP/1.4\r\nHWnd: %HWND%\r\nScript: x\r\n").value_or(QString())),
              QStringLiteral("SSTP/1.4 200 OK"))
        << i;
  SendRun r = sstpSend({QStringLiteral("one too many")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(statusLine(r.out), QStringLiteral("SSTP/1.4 409 Conflict"));
}

TEST_F(PelorinRun, WithoutTheBufferATimeCriticalScriptRefusesOthers) {
  start({QStringLiteral("UseSSTPBuffer=0")});
  // The boot talk refuses others too while it plays, and a busy machine can stretch it past
  // the moment the viewer is announced: the hold script goes in once the talk is over.
  EXPECT_TRUE(spinUntil([&] { return sstpSend({holdScript()}).exitCode == 0; }, 20000));
  ASSERT_TRUE(spinUntil([&] { return execute(QStringLiteral("GetQueue")) == QStringLiteral("SSTP/1.4 200 OK\r\n0\r\n0\r\n\r\n"); }));
  SendRun r = sstpSend({QStringLiteral("second")});
  EXPECT_EQ(statusLine(r.out), QStringLiteral("SSTP/1.4 409 Conflict"));
}

TEST_F(PelorinRun, QuietLockOfAnotherWindowRefuses) {
  start();
  EXPECT_EQ(execute(QStringLiteral("Quiet")), QStringLiteral("SSTP/1.4 200 OK\r\n\r\n"));
  SendRun r = sstpSend({QStringLiteral("locked out")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(statusLine(r.out), QStringLiteral("SSTP/1.4 420 Refuse"));
  EXPECT_EQ(execute(QStringLiteral("Restore")), QStringLiteral("SSTP/1.4 200 OK\r\n\r\n"));
  EXPECT_EQ(sstpSend({QStringLiteral("welcome again")}).exitCode, 0);
}

TEST_F(PelorinRun, SenderActionsTakeTheTimeCriticalSlot) {
  start();
  holdPlayback();
  EXPECT_EQ(sstpSend({QStringLiteral("--sender"), QStringLiteral("SexyFont Plug-in 2000"), QStringLiteral("hi")}).exitCode, 0);
  EXPECT_EQ(sstpSend({QStringLiteral("--sender"), QStringLiteral("plain"), QStringLiteral("hi")}).exitCode, 0);
  // Only the plain sender's script waits in the ring.
  EXPECT_EQ(execute(QStringLiteral("GetQueue")), QStringLiteral("SSTP/1.4 200 OK\r\n1\r\n4\r\n\r\n"));
}

TEST_F(PelorinRun, EndsCleanlyAndWithdrawsItself) {
  start();
  const QString endpoint = runtime_.sakura() + QStringLiteral("/wnd/") + QString::number(hwnd_);
  ASSERT_TRUE(QFileInfo::exists(endpoint));
  viewer_.terminate();
  ASSERT_TRUE(viewer_.waitForFinished(5000));
  EXPECT_EQ(viewer_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer_.exitCode(), 0);
  EXPECT_FALSE(QFileInfo::exists(endpoint));
  // Nobody else held the block, so with the viewer's entries gone it is gone too.
  EXPECT_FALSE(platform::readFmoBlock(QStringLiteral("Sakura"), fmoText::isEmptyBlock).has_value());
  EXPECT_TRUE(QFileInfo::exists(home_.file(QStringLiteral("pl-set.ini"))));
}

// Kavrel saves the list through a temporary file and a rename; the viewer notices each save,
// also after the first one replaced the file it watched, and reloads once no script plays.
TEST_F(PelorinRun, ReloadsTheGhostListAnotherProgramSaved) {
  const auto ghost = [&](const QString& file, const QString& sakura) {
    home_.write(QStringLiteral("Ghost/") + file, QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\nsakura=") + sakura +
                                                     QStringLiteral("\nunyu=ぽこ\nsurfacefile=none.png\n0-11:*\n/EOF\n"));
    return QStringLiteral("GHOST,") + sakura + QStringLiteral(",FMO,\"Ghost\\") + file + u'"';
  };
  const auto save = [&](const QStringList& lines) {
    ASSERT_TRUE(text::writeTextFile(home_.file(QStringLiteral("ghost.txt")),
                                    (QStringList{QStringLiteral("INSTALL,,FMO,\"Ghost\\\"")} + lines + QStringList{QString(), QStringLiteral("/EOF")})
                                            .join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  };
  const auto announced = [&](const QString& sakura) {
    if (!mdlSstpClient::ReadFMOEntries()) return false;
    for (int i = 1; i <= mdlSstpClient::GetFMOEntryCount(); ++i)
      if (mdlSstpClient::GetFMOEntry(i).Name == sakura) return true;
    return false;
  };
  const QString akane = ghost(QStringLiteral("akane.txt"), QStringLiteral("アカネ"));
  save({akane});
  start();
  ASSERT_TRUE(spinUntil([&] { return announced(QStringLiteral("アカネ")); }, 20000));

  save({akane, ghost(QStringLiteral("beni.txt"), QStringLiteral("ベニ"))});
  EXPECT_TRUE(spinUntil([&] { return announced(QStringLiteral("ベニ")); }, 20000));
  save({ghost(QStringLiteral("kon.txt"), QStringLiteral("コン"))});
  EXPECT_TRUE(spinUntil([&] { return announced(QStringLiteral("コン")) && !announced(QStringLiteral("アカネ")); }, 20000));
}

TEST_F(PelorinRun, SecondInstanceIsRefused) {
  start();
  QProcess second;
  second.setProgram(kPelorin);
  second.setArguments({QStringLiteral("--home"), home_.path()});
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  second.setProcessEnvironment(env);
  second.start();
  ASSERT_TRUE(second.waitForStarted(5000));
  // It says so (and waits for its message box to be closed) without taking the desktop over.
  QByteArray said;
  ASSERT_TRUE(spinUntil([&] {
    second.waitForReadyRead(50);
    said += second.readAllStandardError();
    return said.contains(QStringLiteral("既に起動されています").toUtf8());
  }));
  ASSERT_TRUE(mdlSstpClient::ReadFMOEntries());
  for (int i = 1; i <= mdlSstpClient::GetFMOEntryCount(); ++i) EXPECT_EQ(mdlSstpClient::GetFMOEntry(i).HWnd, hwnd_) << i;
  second.kill();
  second.waitForFinished(5000);
}

// A session that ends sends a signal and waits a few seconds before it kills: whatever the viewer
// is doing, it ends within that time with its settings saved and its entries withdrawn.
class PelorinEnd : public PelorinRun {
 protected:
  // Sends `signal` and waits for the end; the time it took.
  qint64 endWith(int signal) {
    const QString endpoint = runtime_.sakura() + QStringLiteral("/wnd/") + QString::number(hwnd_);
    QFile::remove(home_.file(QStringLiteral("pl-set.ini")));
    QElapsedTimer took;
    took.start();
    ::kill(static_cast<pid_t>(viewer_.processId()), signal);
    EXPECT_TRUE(viewer_.waitForFinished(10000));
    const qint64 ms = took.elapsed();
    EXPECT_EQ(viewer_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer_.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(home_.file(QStringLiteral("pl-set.ini"))));
    if (hwnd_ != 0) {
      EXPECT_FALSE(QFileInfo::exists(endpoint));
    }
    EXPECT_FALSE(mdlSstpClient::ReadFMOEntries() && mdlSstpClient::GetFMOEntry(1).HWnd == hwnd_);
    RecordProperty("end_ms", static_cast<int>(ms));
    return ms;
  }
  // Well inside what session managers grant (systemd: 90 s, most desktops: 5 to 10 s); the
  // viewer aims at 3 s.
  static constexpr qint64 kWithinMs = 5000;
};

TEST_F(PelorinEnd, IdleOnInterrupt) {
  start();
  EXPECT_LT(endWith(SIGINT), kWithinMs);
}

TEST_F(PelorinEnd, WhileALongScriptPlays) {
  start();
  holdPlayback();
  EXPECT_LT(endWith(SIGTERM), kWithinMs);
}

TEST_F(PelorinEnd, DuringTheFirstStartTalk) {
  // No settings file: the long talk of a first start begins right away.
  launch();
  waitUntilAnnounced();
  EXPECT_LT(endWith(SIGHUP), kWithinMs);
}

TEST_F(PelorinEnd, WithTheFmoFailureBoxOpen) {
  // Something that is no block stands where the block would be made: the start stops at a box.
  ASSERT_TRUE(QDir().mkpath(runtime_.sakura() + QStringLiteral("/fmo/Sakura")));
  for (const QString& folder : {runtime_.sakura(), runtime_.sakura() + QStringLiteral("/fmo")})
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  home_.write(QStringLiteral("pl-set.ini"), QStringLiteral("MsgSpeedID=5\n"));
  channels_ = QProcess::SeparateChannels;
  launch();
  hwnd_ = 0;
  QElapsedTimer t;
  t.start();
  spinUntil([&] { return t.elapsed() > 1500; });
  ASSERT_EQ(viewer_.state(), QProcess::Running);
  EXPECT_LT(endWith(SIGTERM), kWithinMs);
}

// A client whose window takes the response's connection but never answers: the viewer answers
// its own sender at once and leaves the silent one to the background.
TEST_F(PelorinRun, ASilentClientDoesNotHoldTheViewer) {
  start();
  const int32_t silent = static_cast<int32_t>(::getpid()) * 256 + 250;
  const QByteArray path = QFile::encodeName(runtime_.sakura() + QStringLiteral("/wnd/") + QString::number(silent));
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.constData(), path.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 8), 0);

  platform::WindowEndpoint client;
  const QByteArray request = "EXECUTE SSTP/1.4\r\nCommand: GetName\r\nHWnd: " + QByteArray::number(silent) + "\r\n\r\n";
  EXPECT_EQ(platform::sendCopyData(hwnd_, client.handle(), 9801, request), 1);
  // The response went out to the silent window, and its connection is still held open: the
  // viewer did not wait out the send limit before it answered this test.
  const int conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  ASSERT_GE(conn, 0);
  char buf[256];
  EXPECT_GT(::recv(conn, buf, sizeof buf, 0), 0);
  errno = 0;
  EXPECT_EQ(::recv(conn, buf, sizeof buf, MSG_DONTWAIT), -1);
  EXPECT_EQ(errno, EAGAIN);
  // The viewer still plays and answers.
  EXPECT_EQ(execute(QStringLiteral("GetName")), QStringLiteral("SSTP/1.4 200 OK\r\nＰＬたん\r\n\r\n"));
  ::close(conn);
  ::close(listener);
  ::unlink(path.constData());
}

// A settings file far beyond any real one is taken as unreadable: the viewer starts on its
// defaults instead of taking the memory.
TEST_F(PelorinRun, AnOversizedSettingsFileIsNotRead) {
  QFile big(home_.file(QStringLiteral("pl-set.ini")));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(64 * 1024 * 1024));  // sparse: costs no disk
  big.close();
  channels_ = QProcess::SeparateChannels;
  launch();
  waitUntilAnnounced();
  EXPECT_EQ(execute(QStringLiteral("GetName")), QStringLiteral("SSTP/1.4 200 OK\r\nＰＬたん\r\n\r\n"));
  viewer_.terminate();
  ASSERT_TRUE(viewer_.waitForFinished(10000));
  EXPECT_TRUE(viewer_.readAllStandardError().contains("pl-set.ini"));
}

// On a Wayland desktop with XWayland the viewer runs as an X11 client, where it can place its
// window, keep it on top and move it.
TEST(PelorinDisplay, AWaylandSessionRunsOnTheXServer) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/Xvfb")) || !QFileInfo::exists(QStringLiteral("/usr/bin/xwininfo")))
    GTEST_SKIP() << "needs Xvfb and xwininfo (packages xvfb, x11-utils)";
  RuntimeDir runtime;
  testing_support::TempHome home;
  home.write(QStringLiteral("pl-set.ini"), QStringLiteral("MsgSpeedID=5\n"));
  const QString display = QStringLiteral(":%1").arg(200 + ::getpid() % 500);
  QProcess xvfb;
  xvfb.start(QStringLiteral("/usr/bin/Xvfb"), {display, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1024x768x24")});
  ASSERT_TRUE(xvfb.waitForStarted(5000));
  ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + display.mid(1)); }));

  QProcess viewer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-suite-test"));
  viewer.setProcessEnvironment(env);
  viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  viewer.start(kPelorin, {QStringLiteral("--home"), home.path()});
  ASSERT_TRUE(viewer.waitForStarted(5000));
  EXPECT_TRUE(spinUntil([&] { return mdlSstpClient::ReadFMOEntries(); }, 20000));
  const platform_testing::ProcessRun tree =
      platform_testing::runProcess(QStringLiteral("/usr/bin/xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree"),
                                                                          QStringLiteral("-display"), display});
  EXPECT_TRUE(tree.out.contains("\"pelorin\"")) << tree.out.left(2000).toStdString();
  viewer.terminate();
  EXPECT_TRUE(viewer.waitForFinished(10000));
  xvfb.terminate();
  xvfb.waitForFinished(5000);
}

}  // namespace
