#pragma once
// What the platform tests share: a private runtime folder per test and a second process.
#include "platform/window_endpoint.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform_testing {

// Points XDG_RUNTIME_DIR at a fresh folder for as long as it lives.
class RuntimeDir {
 public:
  RuntimeDir() : old_(qgetenv("XDG_RUNTIME_DIR")), hadOld_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base()));
  }
  ~RuntimeDir() {
    platform::setMessageLimits(0, 0);
    if (hadOld_)
      qputenv("XDG_RUNTIME_DIR", old_);
    else
      qunsetenv("XDG_RUNTIME_DIR");
  }
  // The folder XDG_RUNTIME_DIR names (no trailing "/").
  QString base() const { return home_.path().chopped(1); }
  QString sakura() const { return base() + QStringLiteral("/sakura"); }

 private:
  testing_support::TempHome home_;
  QByteArray old_;
  bool hadOld_;
};

// Runs the event loop until `done` holds or `timeoutMs` passes; false on timeout.
template <class Pred>
bool spinUntil(Pred done, int timeoutMs = 10000) {
  QTimer tick;
  tick.start(5);
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// What a program run to its end printed and returned (-1 when it crashed or hung).
struct ProcessRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs `program` to its end while this process keeps serving its own sockets, so that the
// program may send to windows of this process.
inline ProcessRun runProcess(const QString& program, const QStringList& args, const QByteArray& input = {},
                             int timeoutMs = 15000) {
  QProcess p;
  p.setProgram(program);
  p.setArguments(args);
  p.start();
  EXPECT_TRUE(p.waitForStarted(5000)) << program.toStdString();
  p.write(input);
  p.closeWriteChannel();
  EXPECT_TRUE(spinUntil([&] { return p.state() == QProcess::NotRunning; }, timeoutMs)) << program.toStdString() << " did not end";
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(5000);
  }
  ProcessRun r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// The helper program platform_test_peer in a second process.
class Peer {
 public:
  explicit Peer(const QStringList& args) {
    proc_.setProgram(QStringLiteral(TEST_BIN_DIR "/platform_test_peer"));
    proc_.setArguments(args);
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start();
    proc_.waitForStarted(5000);
  }
  ~Peer() { stop(); }

  // The next line the peer prints (without its line end); empty when none comes in time.
  QByteArray nextLine(int timeoutMs = 10000) {
    if (!spinUntil([this] { return proc_.canReadLine() || proc_.state() == QProcess::NotRunning; }, timeoutMs)) return {};
    if (!proc_.canReadLine()) return {};
    return proc_.readLine().trimmed();
  }

  // The handles of a "serve" peer.
  std::vector<platform::WindowHandle> handles() {
    std::vector<platform::WindowHandle> out;
    const QList<QByteArray> parts = nextLine().split(' ');
    if (parts.value(0) != "handles") return out;
    for (qsizetype i = 1; i < parts.size(); ++i) out.push_back(parts[i].toInt());
    return out;
  }

  qint64 pid() const { return proc_.processId(); }
  bool running() const { return proc_.state() != QProcess::NotRunning; }

  // Closes its standard input, which ends it orderly.
  void stop() {
    if (!running()) return;
    proc_.closeWriteChannel();
    if (!spinUntil([this] { return !running(); }, 5000)) kill();
  }
  void kill() {
    proc_.kill();
    proc_.waitForFinished(5000);
  }

 private:
  QProcess proc_;
};

// The id of a process that has ended (and been reaped), for files "left by a dead process".
inline pid_t deadProcessId() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// Whether anything, a dangling link included, stands at `path`.
inline bool exists(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A 32-bit little-endian field of a message frame.
inline QByteArray le32(uint32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

}  // namespace platform_testing
