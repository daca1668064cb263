#include "platform/media_command.h"

#include "platform/platform_support.h"
#include "test_support.h"

#include <QDataStream>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// A mono 16-bit tone of `ms` milliseconds.
QByteArray waveFile(int ms) {
  const int rate = 8000;
  const quint32 samples = rate * ms / 1000;
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("RIFF", 4);
  s << quint32(36 + samples * 2);
  s.writeRawData("WAVEfmt ", 8);
  s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
  s.writeRawData("data", 4);
  s << quint32(samples * 2);
  for (quint32 i = 0; i < samples; ++i) s << qint16(6000 * std::sin(i * 0.35));
  return out;
}

qint64 status(const char* what) {
  QString r;
  EXPECT_EQ(mediaCommand(QStringLiteral("status song ") + what, &r), kMediaOk);
  return r.toLongLong();
}

void waitMs(int ms) {
  QElapsedTimer t;
  t.start();
  platform_testing::spinUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
}

class Media : public ::testing::Test {
 protected:
  void TearDown() override { mediaCommand(QStringLiteral("close all")); }
  testing_support::TempHome home;
};

TEST_F(Media, PlaysPausesSeeksAndReachesTheEnd) {
  const QString path = home.writeBytes("tone file.wav", waveFile(1500));
  ASSERT_EQ(mediaCommand("open \"" + path + "\" alias song"), kMediaOk);
  EXPECT_EQ(mediaCommand("set song time format milliseconds"), kMediaOk);
  EXPECT_EQ(status("length"), 1500);  // known as soon as open returns
  EXPECT_EQ(status("position"), 0);

  ASSERT_EQ(mediaCommand("play song"), kMediaOk);
  ASSERT_TRUE(platform_testing::spinUntil([] { return status("position") >= 300; }, 5000));
  // Between the player's reports the position keeps moving with the clock.
  const qint64 a = status("position");
  waitMs(30);
  EXPECT_GT(status("position"), a);

  ASSERT_EQ(mediaCommand("pause song"), kMediaOk);
  const qint64 held = status("position");
  waitMs(250);
  EXPECT_NEAR(status("position"), held, 60);

  ASSERT_EQ(mediaCommand("seek song to 1200"), kMediaOk);
  EXPECT_EQ(status("position"), 1200);
  ASSERT_EQ(mediaCommand("play song"), kMediaOk);
  ASSERT_TRUE(platform_testing::spinUntil([] { return status("position") >= 1500; }, 5000));
  QString mode;
  ASSERT_TRUE(platform_testing::spinUntil([&] {
    mediaCommand("status song mode", &mode);
    return mode == "stopped";
  }, 5000));
  EXPECT_EQ(status("position"), 1500);

  // A seek back to the start makes it playable again.
  ASSERT_EQ(mediaCommand("seek song to 0"), kMediaOk);
  ASSERT_EQ(mediaCommand("play song"), kMediaOk);
  ASSERT_TRUE(platform_testing::spinUntil([] { return status("position") >= 200; }, 5000));
  EXPECT_LT(status("position"), 1500);
  EXPECT_EQ(mediaCommand("close song"), kMediaOk);
  EXPECT_EQ(mediaCommand("status song position"), kMediaNoSuchAlias);
}

TEST_F(Media, FailuresHaveTheirOwnCodes) {
  const QString tone = home.writeBytes("t.wav", waveFile(200));
  const QString junk = home.writeBytes("song.mid", QByteArray("MThd not really a song"));
  struct Case {
    QString command;
    int code;
  };
  const std::vector<Case> cases = {
      {"open \"" + home.file("missing.ogg") + "\" alias song", kMediaFileNotFound},
      {"open \"" + junk + "\" alias song", kMediaCannotPlay},
      {"play nobody", kMediaNoSuchAlias},
      {"dance song", kMediaUnknownCommand},
      {"", kMediaUnknownCommand},
  };
  for (const Case& c : cases) EXPECT_EQ(mediaCommand(c.command), c.code) << c.command.toStdString();
  ASSERT_EQ(mediaCommand("open \"" + tone + "\" alias song"), kMediaOk);
  EXPECT_EQ(mediaCommand("open \"" + tone + "\" alias SONG"), kMediaAliasInUse);
  EXPECT_EQ(mediaCommand("seek song to soon"), kMediaBadParameter);
  EXPECT_EQ(mediaCommand("set song time format frames"), kMediaBadParameter);
  for (int code = kMediaUnknownCommand; code <= kMediaPlaybackFailed; ++code) EXPECT_FALSE(mediaErrorText(code).isEmpty()) << code;
  EXPECT_TRUE(mediaErrorText(999).isEmpty());
}

}  // namespace
