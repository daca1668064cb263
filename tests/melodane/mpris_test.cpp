/*
 * Checks the MPRIS bridge over a real but private D-Bus. A dbus-daemon child process supplies the
 * bus address. The player side registers through one named connection, and a second named client
 * connection calls methods and reads properties. Service and client share this thread, so every
 * call goes out asynchronously and the test spins the event loop until its reply arrives. A manual
 * clock installed through the platform layer sets the song position exactly, and it is uninstalled
 * at the end.
 */
#include "melodane/mpris.h"

#include "melodane/mdl_setting.h"
#include "melodane/song_player.h"
#include "platform/clock.h"
#include "platform/platform_support.h"
#include "platform/suite_folder.h"
#include "test_support.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A session bus of our own for as long as it lives.
class PrivateBus {
 public:
  // Any failure here leaves the address empty, which the test checks before using the bus.
  PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) return;
    proc_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!proc_.waitForStarted(5000)) return;
    // Waits for the first output line, or for the daemon to exit, in which case readLine returns
    // nothing and the address stays empty.
    platform_testing::spinUntil([this] { return proc_.canReadLine() || proc_.state() == QProcess::NotRunning; }, 5000);
    address_ = QString::fromUtf8(proc_.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Both named connections are dropped before the daemon is killed; these names must match the
    // ones the test passes to connectToBus.
    QDBusConnection::disconnectFromBus(QStringLiteral("melodane-service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("melodane-client"));
    proc_.kill();
    proc_.waitForFinished(5000);
  }
  QString address() const { return address_; }

 private:
  QProcess proc_;
  QString address_;
};

// Calls through the daemon without blocking, so the player in this process can answer.
QVariant call(QDBusConnection& bus, const QString& interface, const QString& method, const QList<QVariant>& args = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(MelodaneMpris::kServiceName), QLatin1String(MelodaneMpris::kObjectPath),
                                                  interface, method);
  m.setArguments(args);
  // The 5000 ms call timeout is below the 6000 ms spin limit, so a service that never answers
  // still ends in an error reply that the next check reports.
  QDBusPendingCall pending = bus.asyncCall(m, 5000);
  EXPECT_TRUE(platform_testing::spinUntil([&] { return pending.isFinished(); }, 6000)) << method.toStdString();
  const QDBusMessage reply = pending.reply();
  EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
  // The first reply argument, or an invalid QVariant when the reply has none.
  return reply.arguments().value(0);
}

QVariant property(QDBusConnection& bus, const char* interface, const char* name) {
  // Properties.Get returns the value wrapped in a D-Bus variant, which is unwrapped below.
  const QVariant v = call(bus, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                          {QLatin1String(interface), QLatin1String(name)});
  return v.value<QDBusVariant>().variant();
}

TEST(Mpris, DesktopControlsDriveThePlayer) {
  PrivateBus daemon;
  ASSERT_FALSE(daemon.address().isEmpty()) << "dbus-daemon is needed (Debian package dbus)";
  platform_testing::RuntimeDir runtime;
  testing_support::TempHome home;
  platform::setSuiteFolder(home.path());
  mdlSetting::SetFolders({});
  platform::ManualClock clock;
  platform::setClock(&clock);

  const QString song = home.write("song.txt", "@TITLE=テストの歌\n@ARTIST=霧島キリ\n[00:01]a\n");
  SongPlayer songPlayer;
  MelodaneMpris mpris(&songPlayer);
  int raised = 0, quitting = 0;
  QObject::connect(&mpris, &MelodaneMpris::raiseRequested, [&] { ++raised; });
  QObject::connect(&mpris, &MelodaneMpris::quitRequested, [&] { ++quitting; });
  ASSERT_TRUE(mpris.Start(QDBusConnection::connectToBus(daemon.address(), QStringLiteral("melodane-service"))));
  EXPECT_EQ(mpris.ServiceName(), QLatin1String(MelodaneMpris::kServiceName));

  QDBusConnection client = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("melodane-client"));
  ASSERT_TRUE(client.isConnected());
  const char* kPlayer = "org.mpris.MediaPlayer2.Player";
  const auto player = [&](const char* method) { call(client, QLatin1String(kPlayer), QLatin1String(method)); };

  EXPECT_EQ(property(client, "org.mpris.MediaPlayer2", "Identity").toString(), QStringLiteral("Melodane"));
  EXPECT_EQ(property(client, kPlayer, "PlaybackStatus").toString(), QStringLiteral("Stopped"));

  ASSERT_TRUE(songPlayer.LoadSong(song));
  player("PlayPause");
  EXPECT_TRUE(songPlayer.Playing());
  EXPECT_EQ(property(client, kPlayer, "PlaybackStatus").toString(), QStringLiteral("Playing"));

  clock.advance(1500);
  songPlayer.timerMain_Timer();
  // MPRIS positions are in microseconds: 1500 ms on the manual clock reads as 1500000.
  EXPECT_EQ(property(client, kPlayer, "Position").toLongLong(), 1500 * 1000);

  player("PlayPause");
  EXPECT_TRUE(songPlayer.Paused());
  EXPECT_EQ(property(client, kPlayer, "PlaybackStatus").toString(), QStringLiteral("Paused"));
  player("Play");
  EXPECT_TRUE(songPlayer.Playing());

  // Metadata arrives as a marshalled D-Bus map inside the variant and has to be converted with
  // qdbus_cast.
  const QVariantMap metadata = qdbus_cast<QVariantMap>(property(client, kPlayer, "Metadata").value<QDBusArgument>());
  EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("テストの歌"));
  EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("霧島キリ")});
  // The only line at 1 s plus ten seconds gives 11000 ms, reported in microseconds.
  EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 11000LL * 1000);

  player("Stop");
  EXPECT_FALSE(songPlayer.Playing());
  EXPECT_FALSE(songPlayer.Paused());
  EXPECT_EQ(property(client, kPlayer, "PlaybackStatus").toString(), QStringLiteral("Stopped"));

  // A time tag at the 32-bit end: the longest length, not a wrapped negative one.
  ASSERT_TRUE(songPlayer.LoadSong(home.write("song.txt", "[99999999:00]a\n")));
  const QVariantMap longest = qdbus_cast<QVariantMap>(property(client, kPlayer, "Metadata").value<QDBusArgument>());
  // The length saturates at the 32-bit millisecond maximum before it is scaled to microseconds.
  EXPECT_EQ(longest.value(QStringLiteral("mpris:length")).toLongLong(), 2147483647LL * 1000);

  // Raising and quitting concern the window: they are passed on as requests.
  call(client, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"));
  call(client, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  // Checked only after both replies have arrived through call().
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(quitting, 1);
  platform::setClock(nullptr);
}

TEST(Mpris, WithoutABusNothingIsOffered) {
  platform_testing::RuntimeDir runtime;
  SongPlayer songPlayer;
  MelodaneMpris mpris(&songPlayer);
  // A connection looked up under a name never opened is not connected, so Start fails and no
  // service name is claimed.
  EXPECT_FALSE(mpris.Start(QDBusConnection(QStringLiteral("no such connection"))));
  EXPECT_TRUE(mpris.ServiceName().isEmpty());
}

}  // namespace
