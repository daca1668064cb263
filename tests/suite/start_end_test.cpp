// How every program starts and ends at the edges of a desktop: closed by a window manager,
// started without a display, and stopped by a signal before its event loop or while it works
// without a window. Every program runs as a process of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/platform_support.h"
#include "shared/sstp_client.h"
#include "test_support.h"

using platform_testing::spinUntil;
using testing_support::TempHome;

namespace {

QString bin(const QString& name) { return QStringLiteral(TEST_BIN_DIR "/") + name; }

// Each program with what it needs to open its window in a fresh suite folder.
struct Program {
  const char* command;
  // Prepares the suite folder (when given).
  std::function<void(const TempHome&)> prepare;
  // A file the program writes when it ends ("" when it keeps nothing for a plain start).
  const char* saved = "";
  // Pausel opens its window only with a terminal on its input.
  bool terminalInput = false;
  QStringList args = {};
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.command; }

const Program kWindowed[] = {
    {"pelorin", [](const TempHome& h) { h.write(QStringLiteral("pl-set.ini"), QStringLiteral("MsgSpeedID=5\n")); }, "pl-set.ini"},
    {"kavrel", {}},
    {"melodane", {}, "Melodane.ini"},
    {"vemmick", {}},
    {"tablino", {}},
    // Listeners on ports the system picks, beside any Ferrund of the user's.
    {"ferrund", {}, "", false, {"--ports", "0,0"}},
    {"glyphane", {}},
    {"pausel", {}, "", true},
};

std::string programName(const testing::TestParamInfo<Program>& info) { return info.param.command; }

// A pseudo-terminal whose other side stays open: what a program sees when started from a shell.
class Terminal {
 public:
  Terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) path_ = QString::fromLocal8Bit(::ptsname(master_));
  }
  ~Terminal() {
    if (master_ >= 0) ::close(master_);
  }
  QString path() const { return path_; }

 private:
  int master_ = -1;
  QString path_;
};

// The environment of a desktop session without anything this machine's session may hold.
QProcessEnvironment cleanEnvironment(const QString& runtimeDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"}) env.remove(QString::fromLatin1(name));
  if (!runtimeDir.isEmpty()) env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  // Melodane offers its media controls on the session bus; none is wanted here.
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
  return env;
}

// An X display number nobody serves: its abstract socket can still be bound.
int unservedDisplay() {
  for (int n = 3000 + ::getpid() % 2000;; ++n) {
    if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) continue;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(n);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, path.constData(), path.size());
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
    ::close(fd);
    if (free) return n;
  }
}

// Waits for the process to end; false when it did not within `ms`.
bool ends(QProcess& p, int ms) {
  if (spinUntil([&] { return p.state() == QProcess::NotRunning; }, ms)) return true;
  p.kill();
  p.waitForFinished(5000);
  return false;
}

// The process catches `signal` (its handler is in place).
bool catches(qint64 pid, int signal) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

// --- no display ------------------------------------------------------------------------------

class NoDisplay : public testing::TestWithParam<Program> {};

// Without a display a windowed program says so in one line and ends with 1, where Qt would abort.
TEST_P(NoDisplay, SaysWhatIsMissingInOneLine) {
  const Program& program = GetParam();
  platform_testing::RuntimeDir runtime;
  TempHome home;
  Terminal terminal;
  if (program.prepare) program.prepare(home);
  const QStringList args = QStringList{QStringLiteral("--home"), home.path()} + program.args;
  const QString unserved = QStringLiteral(":%1").arg(unservedDisplay());
  struct Case {
    const char* what;
    QString display, wayland, platform, names;
  };
  const Case cases[] = {
      {"neither variable", "", "", "", "DISPLAY"},
      {"an X display nobody serves", unserved, "", "", unserved},
      {"a Wayland display nobody serves", "", "wayland-nobody", "", "wayland-nobody"},
      {"the X platform chosen, its display refused", unserved, "", "xcb", unserved},
      // Only Qt itself finds this one out: a remote display refusing the connection.
      {"a remote display refusing", "127.0.0.1:" + QString::number(unservedDisplay() % 50000 + 1000), "", "xcb", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment env = cleanEnvironment(runtime.base());
    if (!c.display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), c.display);
    if (!c.wayland.isEmpty()) env.insert(QStringLiteral("WAYLAND_DISPLAY"), c.wayland);
    if (!c.platform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
    QProcess p;
    p.setProcessEnvironment(env);
    if (program.terminalInput) p.setStandardInputFile(terminal.path());
    p.start(bin(QString::fromLatin1(program.command)), args);
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(ends(p, 20000)) << "did not end";
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QString::fromLatin1(program.command) + QStringLiteral(": "))) << err.toStdString();
    EXPECT_TRUE(err.contains(c.names)) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen"))) << err.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWindowedProgram, NoDisplay, testing::ValuesIn(kWindowed), programName);

// Work without a window needs no display and no runtime folder variable, and says nothing on
// standard error when it succeeds.
TEST(NoDisplay, CommandLineWorkIsQuiet) {
  TempHome home;
  const QString kiri = testing_support::fixture(QStringLiteral("ghosts/kiri/kiri.txt"));
  struct Case {
    const char* command;
    QStringList args;
    QByteArray input;
  };
  const Case cases[] = {
      {"vemmick", {"--check", testing_support::fixture(QStringLiteral("ghosts/kiri/kiri_yoru.txt"))}, {}},
      {"tablino", {"--render", kiri, "--out", home.file(QStringLiteral("pages"))}, {}},
      {"pausel", {"--wait", "40"}, "\\h\\s[0]やあ\\e"},
      {"pausel", {"--lyrics"}, "[00:01.00]やあ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    QProcess p;
    p.setProcessEnvironment(cleanEnvironment({}));
    p.start(bin(QString::fromLatin1(c.command)), QStringList{QStringLiteral("--home"), home.path()} + c.args);
    ASSERT_TRUE(p.waitForStarted(5000));
    p.write(c.input);
    p.closeWriteChannel();
    ASSERT_TRUE(ends(p, 60000)) << "did not end";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), QByteArray());
    EXPECT_FALSE(p.readAllStandardOutput().isEmpty());
  }
}

// sstp-send too, with no runtime folder variable: it finds the mascot in the fallback folder.
TEST(NoDisplay, SendingIsQuietWithoutARuntimeFolderVariable) {
  const QString fmo = QStringLiteral("start-end-%1").arg(::getpid());
  QProcess mascot;
  mascot.setProcessEnvironment(cleanEnvironment({}));
  mascot.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  mascot.start(bin(QStringLiteral("sstp_test_mascot")), {QStringLiteral("--fmo"), fmo, QStringLiteral("--ghost"), QStringLiteral("さくら,うにゅう")});
  ASSERT_TRUE(mascot.waitForStarted(5000));
  ASSERT_TRUE(spinUntil([&] { return mascot.canReadLine() || mascot.state() == QProcess::NotRunning; }, 20000));
  ASSERT_TRUE(mascot.readLine().startsWith("ready"));
  QProcess send;
  send.setProcessEnvironment(cleanEnvironment({}));
  send.start(bin(QStringLiteral("sstp-send")), {QStringLiteral("--fmo"), fmo, QStringLiteral("\\h\\s[0]やあ\\e")});
  ASSERT_TRUE(send.waitForStarted(5000));
  EXPECT_TRUE(ends(send, 20000));
  EXPECT_EQ(send.exitCode(), 0);
  EXPECT_EQ(send.readAllStandardError(), QByteArray());
  EXPECT_TRUE(send.readAllStandardOutput().startsWith("SSTP/1.4 200"));
  mascot.closeWriteChannel();
  if (!mascot.waitForFinished(5000)) mascot.kill();
}

// --- signals -------------------------------------------------------------------------------

// A box shown before the event loop (a definition that is no PLG3 one, a ghost list that cannot
// be read) no longer swallows a termination signal: the run ends.
TEST(Signals, ASignalWhileAStartUpBoxWaitsEndsTheRun) {
  platform_testing::RuntimeDir runtime;
  TempHome home;
  const QString notPlg3 = home.write(QStringLiteral("plain.txt"), QStringLiteral("just some text\n"));
  QDir(home.path()).mkdir(QStringLiteral("ghost.txt"));  // a folder where the list should be
  struct Case {
    const char* command;
    QStringList args;
    int signal;
  };
  const Case cases[] = {
      {"vemmick", {notPlg3}, SIGTERM},
      {"tablino", {notPlg3}, SIGINT},
      {"kavrel", {}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    QProcessEnvironment env = cleanEnvironment(runtime.base());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(bin(QString::fromLatin1(c.command)), QStringList{QStringLiteral("--home"), home.path()} + c.args);
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return catches(p.processId(), c.signal); }, 20000));
    ::kill(static_cast<pid_t>(p.processId()), c.signal);
    ASSERT_TRUE(ends(p, 20000)) << "the signal was lost";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  }
}

// Work without a window stops at a signal with the status a shell gives it (128 + the signal).
TEST(Signals, CommandLineWorkStopsWithTheConventionalStatus) {
  TempHome home;
  Terminal terminal;
  // A definition of junk words takes the checker a while, and many of them longer still.
  QByteArray junk = "PLG3:Pelorin-Ghost for Ver.3\r\n";
  while (junk.size() < 2 * 1024 * 1024) junk += "word junk noise babble\r\n";
  const QString big = home.writeBytes(QStringLiteral("junk.txt"), junk);
  QStringList many{QStringLiteral("--check")};
  for (int i = 0; i < 400; ++i) many << big;
  struct Case {
    const char* what;
    const char* command;
    QStringList args;
    bool fromTerminal;
    int signal;
  };
  const Case cases[] = {
      {"pausel reading a terminal, Ctrl+C", "pausel", {"--wait", "40"}, true, SIGINT},
      {"pausel reading a terminal, a kill", "pausel", {"--lyrics"}, true, SIGTERM},
      {"vemmick checking", "vemmick", many, false, SIGTERM},
      {"vemmick checking, Ctrl+C", "vemmick", many, false, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QProcess p;
    p.setProcessEnvironment(cleanEnvironment({}));
    if (c.fromTerminal) p.setStandardInputFile(terminal.path());
    p.start(bin(QString::fromLatin1(c.command)), QStringList{QStringLiteral("--home"), home.path()} + c.args);
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return catches(p.processId(), c.signal); }, 20000));
    ::kill(static_cast<pid_t>(p.processId()), c.signal);
    ASSERT_TRUE(ends(p, 10000)) << "the signal was swallowed";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 128 + c.signal);
  }
}

// Rendering stopped by a signal leaves whole pages or none, and nothing half-written beside them.
TEST(Signals, StoppedRenderingLeavesNoHalfPage) {
  TempHome home;
  const QString kiri = testing_support::fixture(QStringLiteral("ghosts/kiri/kiri.txt"));
  const QString out = home.file(QStringLiteral("pages"));
  for (int i = 0; i < 3; ++i) {
    QProcess p;
    p.setProcessEnvironment(cleanEnvironment({}));
    p.start(bin(QStringLiteral("tablino")), {QStringLiteral("--home"), home.path(), QStringLiteral("--render"), kiri, QStringLiteral("--size"),
                                              QStringLiteral("card"), QStringLiteral("--out"), out});
    ASSERT_TRUE(p.waitForStarted(5000));
    spinUntil([&] { return catches(p.processId(), SIGTERM) || p.state() == QProcess::NotRunning; }, 20000);
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(ends(p, 10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(p.exitCode() == 0 || p.exitCode() == 128 + SIGTERM) << p.exitCode();
    for (const QFileInfo& f : QDir(out).entryInfoList(QDir::Files | QDir::Hidden)) {
      SCOPED_TRACE(f.fileName().toStdString());
      EXPECT_TRUE(f.fileName().endsWith(QStringLiteral(".bmp")));
      EXPECT_FALSE(QImage(f.filePath()).isNull());
    }
  }
}

// --- closed by the window manager --------------------------------------------------------------

// An X server with a window manager, as a desktop has them. The server picks a free display
// number itself.
class XDesktop {
 public:
  XDesktop() {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/Xvfb")) || !QFileInfo::exists(QStringLiteral("/usr/bin/matchbox-window-manager")) ||
        !QFileInfo::exists(QStringLiteral("/usr/bin/wmctrl")))
      return;
    server_.start(QStringLiteral("/usr/bin/Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    if (!server_.waitForStarted(5000)) return;
    if (!spinUntil([&] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; }, 20000)) return;
    display_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine().trimmed());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    wm_.setProcessEnvironment(env);
    wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm_.start(QStringLiteral("/usr/bin/matchbox-window-manager"), {QStringLiteral("-use_titlebar"), QStringLiteral("no")});
    if (!wm_.waitForStarted(5000)) return;
    ready_ = spinUntil([&] { return wmctrl({QStringLiteral("-m")}).exitCode == 0; }, 20000);
  }
  ~XDesktop() {
    for (QProcess* p : {&wm_, &server_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }
  bool ready() const { return ready_; }
  QString display() const { return display_; }

  platform_testing::ProcessRun wmctrl(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/usr/bin/wmctrl"), args);
    platform_testing::ProcessRun r;
    if (!p.waitForStarted(5000) || !ends(p, 10000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
  }

  // The windows the manager keeps for process `pid`, with their titles; start-up pictures
  // (splash windows) are left out.
  QList<QPair<QString, QString>> windowsOf(qint64 pid) {
    QList<QPair<QString, QString>> found;
    for (const QByteArray& line : wmctrl({QStringLiteral("-l"), QStringLiteral("-p")}).out.split('\n')) {
      const QStringList f = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (f.size() >= 4 && f[2].toLongLong() == pid && !isSplash(f[0])) found.append({f[0], f.mid(4).join(QLatin1Char(' '))});
    }
    return found;
  }

  bool isSplash(const QString& window) {
    const platform_testing::ProcessRun r = platform_testing::runProcess(
        QStringLiteral("/usr/bin/xprop"), {QStringLiteral("-display"), display_, QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE")});
    return r.out.contains("SPLASH");
  }

 private:
  QProcess server_, wm_;
  QString display_;
  bool ready_ = false;
};

class WindowManagerClose : public testing::TestWithParam<Program> {};

// The window manager's close (WM_DELETE_WINDOW, not a kill) on the program's window ends it
// orderly: exit code 0, its files written.
TEST_P(WindowManagerClose, EndsTheProgram) {
  const Program& program = GetParam();
  XDesktop desktop;
  if (!desktop.ready()) GTEST_SKIP() << "needs Xvfb, matchbox-window-manager and wmctrl (packages xvfb, matchbox-window-manager, wmctrl)";
  platform_testing::RuntimeDir runtime;
  TempHome home;
  Terminal terminal;
  if (program.prepare) program.prepare(home);
  const QStringList args = QStringList{QStringLiteral("--home"), home.path()} + program.args;
  QProcessEnvironment env = cleanEnvironment(runtime.base());
  env.insert(QStringLiteral("DISPLAY"), desktop.display());
  QProcess p;
  p.setProcessEnvironment(env);
  if (program.terminalInput) p.setStandardInputFile(terminal.path());
  p.start(bin(QString::fromLatin1(program.command)), args);
  ASSERT_TRUE(p.waitForStarted(5000));
  QList<QPair<QString, QString>> windows;
  spinUntil([&] { return !(windows = desktop.windowsOf(p.processId())).isEmpty() || p.state() == QProcess::NotRunning; }, 30000);
  ASSERT_FALSE(windows.isEmpty()) << p.readAllStandardError().toStdString();
  // Pelorin's window is there for good once it has announced itself.
  if (QString::fromLatin1(program.command) == QLatin1String("pelorin")) {
    ASSERT_TRUE(spinUntil([&] { return mdlSstpClient::ReadFMOEntries(); }, 30000));
    ASSERT_TRUE(spinUntil([&] { return (windows = desktop.windowsOf(p.processId())).size() == 1; }, 20000));
  }
  const auto close = desktop.wmctrl({QStringLiteral("-i"), QStringLiteral("-c"), windows[0].first});
  ASSERT_EQ(close.exitCode, 0) << close.err.toStdString();
  ASSERT_TRUE(ends(p, 20000)) << "still running after its window closed: " << windows[0].second.toStdString();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  if (*program.saved) {
    EXPECT_TRUE(QFileInfo::exists(home.file(QString::fromLatin1(program.saved)))) << program.saved;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWindowedProgram, WindowManagerClose, testing::ValuesIn(kWindowed), programName);

}  // namespace
