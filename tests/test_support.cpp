/*
 * Implements the shared test helpers: a temporary home folder whose text files are written and
 * read in code page 932, paths to fixtures and to an output folder, and a rerun of the current
 * test in a child process. TempHome lets a test make folders and files by name under its own
 * temporary folder, which is removed with the object. rerunThisTest and inRerun work as a pair.
 * The parent starts this same test program, filtered to the running test and with a marker
 * variable set. The test body checks inRerun to know which side it is on.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace testing_support {

// QTemporaryDir replaces the XXXXXX with a unique name and removes the folder when the object is
// destroyed.
TempHome::TempHome() : dir_(QDir::tempPath() + QStringLiteral("/pelorin-test-XXXXXX")) {}

QString TempHome::write(const QString& name, const QString& text) const {
  QString t = text;
  // Turning CR LF into LF first keeps an existing CR LF from becoming CR CR LF: "a\r\nb\n" ends as
  // "a\r\nb\r\n".
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return writeBytes(name, platform::toCp932(t));
}

QString TempHome::writeBytes(const QString& name, const QByteArray& bytes) const {
  const QString p = file(name);
  // Parent folders are made first, so names such as "g/many.txt" work.
  QDir().mkpath(QFileInfo(p).absolutePath());
  QFile f(p);
  // If the file cannot be opened, nothing is written, yet the path is still returned.
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return p;
}

QByteArray TempHome::readBytes(const QString& name) const {
  QFile f(file(name));
  // An unreadable file reads as empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TempHome::read(const QString& name) const { return platform::fromCp932(readBytes(name)); }

QString fixture(const QString& relative) { return QStringLiteral(TEST_FIXTURES_DIR "/") + relative; }

QString outputPath(const QString& name) {
  QDir().mkpath(QStringLiteral(TEST_OUTPUT_DIR));
  return QStringLiteral(TEST_OUTPUT_DIR "/") + name;
}

bool inRerun() { return qEnvironmentVariableIsSet("SUITE_TEST_RERUN"); }

ChildRun rerunThisTest(const QProcessEnvironment& changes) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filter = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& key : changes.keys()) {
    // An empty value removes the variable instead of setting it.
    if (changes.value(key).isEmpty()) env.remove(key);
    else env.insert(key, changes.value(key));
  }
  env.insert(QStringLiteral("SUITE_TEST_RERUN"), QStringLiteral("1"));
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  // The filter "Suite.Name" runs only the current test.
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
  ChildRun run;
  // A run that fails to start or lasts past 180 seconds is killed; exitCode stays -1 and the
  // output says so.
  if (!p.waitForStarted() || !p.waitForFinished(180000)) {
    p.kill();
    p.waitForFinished();
    run.output = QString::fromLocal8Bit(p.readAll()) + QStringLiteral("\n(the rerun did not finish)");
    return run;
  }
  run.output = QString::fromLocal8Bit(p.readAll());
  // A crash gives -1, the same as a timeout.
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return run;
}

}  // namespace testing_support
