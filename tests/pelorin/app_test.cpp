/*
 * Starts the built program as a separate process with an empty home directory and an offscreen
 * display, waits until the first start has written the default settings file, then ends it with a
 * termination signal. The test expects a normal exit with code 0 and a settings file that begins
 * with the expected header line.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "platform/platform_support.h"
#include "test_support.h"

using testing_support::TempHome;

// The real program, started and ended the way a desktop session does.
TEST(App, StartsAndEndsCleanlyOnTermination) {
  platform_testing::RuntimeDir runtime;
  TempHome home;
  {
    QProcess p;
    p.setProgram(QStringLiteral(TEST_BIN_DIR "/pelorin"));
    p.setArguments({QStringLiteral("--home"), home.path()});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a display server, the offscreen platform lets the program start.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start();
    ASSERT_TRUE(p.waitForStarted(5000));
    // A first start writes the default settings file.
    const QString settings = home.file(QStringLiteral("pl-set.ini"));
    // Polls every 50 ms, 100 times at most, so the program has about five seconds to write the
    // file.
    for (int i = 0; i < 100 && !QFileInfo::exists(settings); ++i) QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(settings));
    QThread::msleep(200);
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(home.read(QStringLiteral("pl-set.ini")).startsWith(QStringLiteral("PLST:Pelorin-Setting-File\r\n")));
  }
}
