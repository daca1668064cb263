#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QThread>

#include "kavrel_test_support.h"

using testing_support::TempHome;

namespace {
QString program() { return QStringLiteral(TEST_BIN_DIR "/kavrel"); }
}  // namespace

TEST(KavrelApp, HelpAndWrongOptions) {
  QProcess p;
  p.start(program(), {"--help"});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().startsWith("Usage: kavrel [--home DIR]"));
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
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  p.setProcessEnvironment(env);
  p.start(program(), {"--home", home.path()});
  ASSERT_TRUE(p.waitForStarted(20000));
  // Still running after its start: the window is up and waiting.
  EXPECT_FALSE(p.waitForFinished(1500));
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(home.readBytes("ghost.txt"), before);
  EXPECT_EQ(QDir(home.path()).entryList({"*.txt"}, QDir::Files), QStringList{"ghost.txt"});
}

// "Open with Kavrel": a definition given on the command line is installed as a drop would.
TEST(KavrelApp, InstallsADefinitionGivenOnTheCommandLine) {
  TempHome home;
  kavrelTest::copySamples(home);
  TempHome elsewhere;
  const QString definition = kavrelTest::writeGhost(elsewhere, {QStringLiteral("opened"), QStringLiteral(u"ひらいた")});
  TempHome runtime;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  p.setProcessEnvironment(env);
  p.start(program(), {"--home", home.path(), definition});
  ASSERT_TRUE(p.waitForStarted(20000));
  // The copy appears in the install folder while the window is up.
  auto installedCopy = [&home] {
    QDirIterator it(home.path(), {"opened.txt"}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  };
  QString copy;
  for (int i = 0; i < 300 && copy.isEmpty() && p.state() == QProcess::Running; ++i) {
    QThread::msleep(100);
    copy = installedCopy();
  }
  EXPECT_FALSE(copy.isEmpty()) << p.readAllStandardError().toStdString();
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
}
