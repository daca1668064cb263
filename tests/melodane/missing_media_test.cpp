// A GStreamer installation without the plugins a song needs: the player is run in a child
// process whose registry holds only the plugins a case names, so that a crash there fails the
// case instead of the whole test program.
#include "melodane/frm_main.h"

#include "melodane/player_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>

#include <signal.h>

namespace {

using namespace melodane_testing;

const QString kSystemPlugins = QStringLiteral(GST_PLUGIN_DIR);

// A registry of exactly `plugins` (libgstNAME.so of the system's plugin folder) in `home`.
QProcessEnvironment gstreamerWith(const testing_support::TempHome& home, const QStringList& plugins) {
  QDir().mkpath(home.file("plugins"));
  for (const QString& p : plugins) {
    const QString file = QStringLiteral("libgst") + p + QStringLiteral(".so");
    EXPECT_TRUE(QFile::exists(kSystemPlugins + u'/' + file)) << file.toStdString();
    QFile::link(kSystemPlugins + u'/' + file, home.file("plugins/") + file);
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_REGISTRY_1_0", "QT_MEDIA_BACKEND"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("GST_PLUGIN_SYSTEM_PATH"), home.file("plugins"));
  env.insert(QStringLiteral("GST_REGISTRY"), home.file("registry.bin"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.file("no-bus"));
  return env;
}

const QStringList kDecoding = {QStringLiteral("coreelements"), QStringLiteral("typefindfunctions"), QStringLiteral("playback"),
                               QStringLiteral("wavparse")};
const QStringList kOutput = {QStringLiteral("audioconvert"), QStringLiteral("audioresample"), QStringLiteral("volume"),
                             QStringLiteral("autodetect")};

QStringList without(QStringList list, const QString& plugin) {
  list.removeAll(plugin);
  return list;
}

// Run only as the child of the test below, inside the registry it prepared.
TEST_F(PlayerTest, DISABLED_OpensAWaveWithTheRegistryItIsGiven) {
  const QString song = home.writeBytes("tone.wav", waveFile(400));
  frmMain w(player);
  w.Form_Load(song);
  ASSERT_EQ(player.SongPath(), song);
  // A song that failed for the media device only is loaded with no length: playing it ends at
  // once. One that opened plays on.
  at(100);
  EXPECT_EQ(player.Playing(), player.errorString().isEmpty());
  EXPECT_EQ(w.lblMediaError->isVisibleTo(&w), !player.errorString().isEmpty());
  EXPECT_NE(w.picTimeBar->isVisibleTo(&w), w.lblMediaError->isVisibleTo(&w));
  EXPECT_LE(w.lblMediaError->fontMetrics().horizontalAdvance(w.lblMediaError->text()), w.lblMediaError->contentsRect().width());
  std::printf("WHY[%s]\n", w.lblMediaError->text().toUtf8().constData());
  w.Form_Unload();
}

TEST(MissingMedia, TheWindowSaysWhyTheSongHasNoSound) {
  struct Case {
    const char* name;
    QStringList plugins;
    int code;
  };
  const std::vector<Case> cases = {
      {"no plugins at all", {}, platform::kMediaNoDecoder},
      {"no WAV demuxer", without(kDecoding, QStringLiteral("wavparse")) + kOutput, platform::kMediaNoDecoder},
      {"no audio sink", kDecoding + without(kOutput, QStringLiteral("autodetect")), platform::kMediaNoAudioOutput},
      {"everything a WAV needs", kDecoding + kOutput, platform::kMediaOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempHome home;
    QProcess child;
    child.setProcessEnvironment(gstreamerWith(home, c.plugins));
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=PlayerTest.DISABLED_OpensAWaveWithTheRegistryItIsGiven")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    const QString why = c.code == platform::kMediaOk ? QString() : platform::mediaErrorText(c.code);
    EXPECT_TRUE(out.contains("WHY[" + why.toUtf8() + "]")) << out.toStdString();
  }
}

TEST(MissingMedia, TheProgramKeepsRunningWithASongItCannotPlay) {
  platform_testing::RuntimeDir runtime;
  testing_support::TempHome home;
  const QString song = home.writeBytes("tone.wav", waveFile(400));
  QProcessEnvironment env = gstreamerWith(home, {});
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.base());
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(TEST_BIN_DIR "/melodane"), {QStringLiteral("--home"), home.path(), song});
  ASSERT_TRUE(p.waitForStarted(5000));
  // The window's endpoint is there before the song loads; the end request is served only once
  // the song has been tried, so a crash while opening it shows in the exit.
  ASSERT_TRUE(platform_testing::spinUntil([&] { return !QDir(runtime.sakura() + QStringLiteral("/wnd")).isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot); }, 10000));
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(15000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(QFile::exists(home.file("list.txt")));
}

}  // namespace
