// The program itself in a second process: a lyrics file on its command line plays a-cappella
// and its lines reach a window of this process; a termination signal ends it with its files saved.
#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "save_targets.h"
#include "shared/fmo_text.h"
#include "shared/sstp_text.h"
#include "test_support.h"

#include <QProcess>

#include <memory>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// The FMO names `mascot` as the one running mascot program.
bool announceMascot(platform::WindowHandle mascot) {
  platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
  return b.isOpen() &&
         b.write(0, fmoText::encode(QStringLiteral("m.hwnd\x01%1\r\nm.name\x01霧島キリ\r\nm.keroname\x01ぽこ\r\n").arg(mascot)));
}

// Melodane on `home`, offscreen and without a session bus, playing `song`.
bool startMelodane(QProcess& p, const testing_support::TempHome& home, const QString& song) {
  p.setProgram(QStringLiteral(TEST_BIN_DIR "/melodane"));
  p.setArguments({QStringLiteral("--home"), home.path(), song});
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.file("no-bus"));
  p.setProcessEnvironment(env);
  p.start();
  return p.waitForStarted(5000);
}

TEST(MelodaneProcess, PlaysALyricsFileFromItsCommandLineAndSavesAtTheEnd) {
  platform_testing::RuntimeDir runtime;
  testing_support::TempHome home;
  std::vector<QString> scripts;
  platform::WindowEndpoint mascot([&](const platform::WindowMessage& m) -> int64_t {
    const QString request = platform::fromCp932(m.payload);
    if (request.startsWith(QStringLiteral("SEND"))) scripts.push_back(mdlSSTP::GetHeaderValue(request, QStringLiteral("Script:")));
    return 1;
  });
  ASSERT_TRUE(announceMascot(mascot.handle()));
  const QString song = home.write("song.txt", "[00:00.20]一\n[00:00.40]二\n");

  QProcess p;
  ASSERT_TRUE(startMelodane(p, home, song));
  ASSERT_TRUE(platform_testing::spinUntil([&] { return scripts.size() >= 3; }, 10000)) << scripts.size();
  EXPECT_EQ(scripts[1], QStringLiteral("\\h\\n一\\w8\\e"));
  EXPECT_EQ(scripts[2], QStringLiteral("\\h\\n二\\w8\\e"));

  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(platform_testing::spinUntil([&] { return p.state() == QProcess::NotRunning; }, 10000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_TRUE(home.readBytes("Melodane.ini").startsWith("ifGhostOnSong=1\r\n"));
  EXPECT_TRUE(QFile::exists(home.file("list.txt")));

  const platform_testing::ProcessRun help = platform_testing::runProcess(QStringLiteral(TEST_BIN_DIR "/melodane"), {QStringLiteral("--help")});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: melodane [--home DIR] [SONG]"));
}

// A FIFO where a file of the program should be is no file at all: the program starts, plays and
// ends as without it, and leaves the FIFO alone.
TEST(MelodaneProcess, AFifoInPlaceOfItsFilesHoldsNothingUp) {
  for (const char* name : {"list.txt", "Melodane.ini"}) {
    SCOPED_TRACE(name);
    platform_testing::RuntimeDir runtime;
    testing_support::TempHome home;
    int scripts = 0;
    platform::WindowEndpoint mascot([&](const platform::WindowMessage& m) -> int64_t {
      if (platform::fromCp932(m.payload).startsWith(QStringLiteral("SEND"))) ++scripts;
      return 1;
    });
    ASSERT_TRUE(announceMascot(mascot.handle()));
    const QString fifo = home.file(QString::fromLatin1(name));
    ASSERT_TRUE(save_targets::makeFifo(fifo));
    const QString song = home.write("song.txt", "[00:00.10]一\n");

    QProcess p;
    ASSERT_TRUE(startMelodane(p, home, song));
    // A program stuck on the FIFO ends only by SIGKILL.
    const std::unique_ptr<QProcess, void (*)(QProcess*)> guard(&p, [](QProcess* q) {
      if (q->state() != QProcess::NotRunning) {
        q->kill();
        q->waitForFinished(5000);
      }
    });
    EXPECT_TRUE(platform_testing::spinUntil([&] { return scripts >= 2; }, 15000)) << scripts;
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(platform_testing::spinUntil([&] { return p.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(save_targets::isFifo(fifo));
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains(name)) << err.toStdString();
  }
}

}  // namespace
