/*
 * Runs the built kavrel program as a child process and checks its command-line handling, its
 * normal start and end, the install of a definition named on the command line, and the lock on the
 * list. The lock is the home's ".ghost-list.lock" file, whose first line the tests take as the
 * holding PID. Every run uses the offscreen Qt platform and a private XDG_RUNTIME_DIR, so no
 * display is needed and runs don't share runtime state with the desktop. KavrelRun starts a
 * process, and its destructor kills any process still running, so a failed ASSERT doesn't leave a
 * kavrel behind. The lock tests wait until the lock names the expected PID before they start or
 * check the next process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include "kavrel_test_support.h"

using testing_support::TempHome;

namespace {
// TEST_BIN_DIR must expand to a string literal, because it is joined to "/kavrel" by literal
// concatenation at compile time.
QString program() { return QStringLiteral(TEST_BIN_DIR "/kavrel"); }
}  // namespace

// Covers both outcomes: --help exits with 0 and prints usage on standard output, while an unknown
// option exits with 2 and prints usage on standard error.
TEST(KavrelApp, HelpAndWrongOptions) {
  QProcess p;
  p.start(program(), {"--help"});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().startsWith("Usage: kavrel [--home DIR]"));
  // The same QProcess is started again only after the first run has finished, so the second read
  // sees only the second run's output.
  p.start(program(), {"--list"});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardError().contains("Usage: kavrel"));
}

TEST(KavrelApp, RunsOnAHomeAndEndsOnTerminationWithoutTouchingTheList) {
  TempHome home;
  kavrelTest::copySamples(home);
  const QByteArray before = home.readBytes("ghost.txt");
  TempHome runtime;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Offscreen lets the window open without a display, and the temporary runtime folder keeps this
  // run apart from any other kavrel the user has running.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  p.setProcessEnvironment(env);
  p.start(program(), {"--home", home.path()});
  ASSERT_TRUE(p.waitForStarted(20000));
  // Still running after its start: the window is up and waiting.
  EXPECT_FALSE(p.waitForFinished(1500));
  // After terminate the process must still end with a normal exit and code 0, so termination is
  // handled as an ordinary quit.
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // Running and quitting leaves the list bytes unchanged and writes no second list file under
  // another spelling.
  EXPECT_EQ(home.readBytes("ghost.txt"), before);
  EXPECT_EQ(QDir(home.path()).entryList({"*.txt"}, QDir::Files), QStringList{"ghost.txt"});
}

// "Open with Kavrel": a definition given on the command line is installed as a drop would.
TEST(KavrelApp, InstallsADefinitionGivenOnTheCommandLine) {
  TempHome home;
  kavrelTest::copySamples(home);
  TempHome elsewhere;
  kavrelTest::GhostSpec spec;
  spec.name = QStringLiteral("opened");
  spec.sakura = QStringLiteral(u"ひらいた");
  const QString definition = kavrelTest::writeGhost(elsewhere, spec);
  TempHome runtime;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  p.setProcessEnvironment(env);
  // The definition is a positional argument that follows the --home option.
  p.start(program(), {"--home", home.path(), definition});
  ASSERT_TRUE(p.waitForStarted(20000));
  // The copy appears in the install folder while the window is up.
  auto installedCopy = [&home] {
    // The search covers subfolders because the test fixes only the file name of the installed
    // copy, not the folder it lands in.
    QDirIterator it(home.path(), {"opened.txt"}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  };
  QString copy;
  // Polls at most 300 times with 100 ms between tries, which is about 30 s, and stops early once
  // the copy is found or the process has exited.
  for (int i = 0; i < 300 && copy.isEmpty() && p.state() == QProcess::Running; ++i) {
    QThread::msleep(100);
    copy = installedCopy();
  }
  EXPECT_FALSE(copy.isEmpty()) << p.readAllStandardError().toStdString();
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
}

namespace {

// A Kavrel on `home`, with a runtime folder of the test's own.
struct KavrelRun {
  // The constructor only starts the process, so callers must still call waitForStarted.
  explicit KavrelRun(const TempHome& home, const TempHome& runtime) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    p.setProcessEnvironment(env);
    p.start(program(), {"--home", home.path()});
  }
  // The destructor kills rather than terminates, so a process stuck in a message box can't block
  // the test's end; it waits at most 5 s for the exit.
  ~KavrelRun() {
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(5000);
    }
  }
  QProcess p;
};

// Only the first line of the lock file is compared with the PID; value(0) gives an empty array
// instead of failing when the split list has no element.
QByteArray lockHolder(const TempHome& home) { return home.readBytes(".ghost-list.lock").split('\n').value(0); }

}  // namespace

TEST(KavrelApp, ASecondKavrelOnTheSameListSaysWhoHoldsItAndEnds) {
  TempHome home;
  kavrelTest::copySamples(home);
  const QByteArray before = home.readBytes("ghost.txt");
  TempHome runtime;
  KavrelRun first(home, runtime);
  ASSERT_TRUE(first.p.waitForStarted(20000));
  const QByteArray firstPid = QByteArray::number(first.p.processId());
  // The second instance must start only after the first holds the lock; otherwise the two could
  // race and the wrong one could win.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lockHolder(home) == firstPid; }, 20000));

  KavrelRun second(home, runtime);
  ASSERT_TRUE(second.p.waitForStarted(20000));
  QByteArray said;
  // It names the holder on standard error and in its message box, which a close ends.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    said += second.p.readAllStandardError();
    return said.contains("kavrel (PID " + firstPid + ")");
  }, 20000)) << said.toStdString();
  EXPECT_TRUE(said.startsWith("kavrel: ")) << said.toStdString();
  // The refused instance waits in its message box, and terminating it closes the box, after which
  // it exits with code 1.
  second.p.terminate();
  ASSERT_TRUE(second.p.waitForFinished(20000));
  EXPECT_EQ(second.p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.p.exitCode(), 1);
  // The first one keeps its hold and runs on.
  EXPECT_EQ(lockHolder(home), firstPid);
  EXPECT_EQ(first.p.state(), QProcess::Running);

  first.p.terminate();
  ASSERT_TRUE(first.p.waitForFinished(20000));
  EXPECT_EQ(first.p.exitCode(), 0) << first.p.readAllStandardError().toStdString();
  // On a clean exit the holder removes the lock file and leaves the list untouched.
  EXPECT_FALSE(QFileInfo::exists(home.file(".ghost-list.lock")));
  EXPECT_EQ(home.readBytes("ghost.txt"), before);
}

TEST(KavrelApp, TheHoldOfAKavrelThatDiedPassesToTheNextOne) {
  TempHome home;
  kavrelTest::copySamples(home);
  TempHome runtime;
  KavrelRun dead(home, runtime);
  ASSERT_TRUE(dead.p.waitForStarted(20000));
  const QByteArray deadPid = QByteArray::number(dead.p.processId());
  ASSERT_TRUE(QTest::qWaitFor([&] { return lockHolder(home) == deadPid; }, 20000));
  // A killed process gets no chance to clean up, so the lock file stays behind and still names the
  // dead PID, as the next line checks.
  dead.p.kill();
  ASSERT_TRUE(dead.p.waitForFinished(20000));
  ASSERT_EQ(lockHolder(home), deadPid);

  KavrelRun next(home, runtime);
  ASSERT_TRUE(next.p.waitForStarted(20000));
  const QByteArray nextPid = QByteArray::number(next.p.processId());
  // The next instance takes over the stale lock and writes its own PID instead of refusing to
  // start.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lockHolder(home) == nextPid; }, 20000));
  EXPECT_EQ(next.p.state(), QProcess::Running);
  next.p.terminate();
  ASSERT_TRUE(next.p.waitForFinished(20000));
  EXPECT_EQ(next.p.exitCode(), 0);
}
