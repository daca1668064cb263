/*
 * Drives the media layer's text command interface end to end. Each test opens a generated file
 * under an alias, then sends play, pause, seek, set and status commands as strings. Numeric or
 * word replies come back through the optional output string. The helpers above the tests build the
 * media by hand: a WAV from the fixture, and an Ogg FLAC stream assembled byte by byte with its
 * own checksums. TearDown closes every alias, so each test can reuse the alias "song".
 */
#include "platform/media_command.h"

#include "melodane/player_fixture.h"
#include "platform/platform_support.h"
#include "test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using melodane_testing::waveFile;

namespace {

// An Ogg FLAC stream of `frames` blocks of 4096 samples (8 kHz mono, 16 bit), written by hand:
// verbatim subframes need no encoder.
uint8_t crc8(const QByteArray& b) {
  // Bitwise checksum, most significant bit first, starting from zero with no final xor; the frame
  // builder below stores it right after the frame header bytes.
  uint8_t c = 0;
  for (char ch : b) {
    c ^= uint8_t(ch);
    for (int i = 0; i < 8; ++i) c = (c & 0x80) ? uint8_t((c << 1) ^ 0x07) : uint8_t(c << 1);
  }
  return c;
}
// Same scheme at 16 bits; it covers the whole frame including the 8-bit checksum byte and is
// appended last.
uint16_t crc16(const QByteArray& b) {
  uint16_t c = 0;
  for (char ch : b) {
    c ^= uint16_t(uint8_t(ch)) << 8;
    for (int i = 0; i < 8; ++i) c = (c & 0x8000) ? uint16_t((c << 1) ^ 0x8005) : uint16_t(c << 1);
  }
  return c;
}
// The 32-bit page checksum; it must be computed over the page while its checksum field is still
// zero.
uint32_t oggCrc(const QByteArray& b) {
  uint32_t c = 0;
  for (char ch : b) {
    c ^= uint32_t(uint8_t(ch)) << 24;
    for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
  }
  return c;
}
// Low byte first; higher bytes beyond `bytes` are dropped, so le(v, 3) keeps only the low 24 bits.
QByteArray le(uint64_t v, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
  return out;
}
QByteArray be(uint64_t v, int bytes) {
  QByteArray out;
  for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
  return out;
}
// Wraps exactly one packet in one page. Lacing gives the packet length as runs of 255 plus a final
// value below 255: an 8201-byte frame packet gives 32 entries of 255 and one of 41. A length that
// is an exact multiple of 255 still ends with a 0 entry, because the loop runs while at least 255
// remain.
QByteArray oggPage(const QByteArray& packet, uint8_t flags, uint64_t granule, uint32_t sequence) {
  QByteArray lacing;
  qsizetype left = packet.size();
  while (left >= 255) {
    lacing += char(255);
    left -= 255;
  }
  lacing += char(left);
  // The fixed header is 26 bytes with the checksum field at bytes 22 to 25, written as zero here
  // and patched below. The segment count is one byte, so a packet must stay under 255 lacing
  // entries.
  QByteArray page = QByteArray("OggS") + char(0) + char(flags) + le(granule, 8) + le(0x4D454C4F, 4) + le(sequence, 4) + le(0, 4) +
                    char(lacing.size()) + lacing + packet;
  const QByteArray crc = le(oggCrc(page), 4);
  page.replace(22, 4, crc);
  return page;
}
QByteArray oggFlacFile(int frames) {
  constexpr int kBlock = 4096;
  const uint64_t total = uint64_t(frames) * kBlock;
  // The rate, channel and sample size settings of the opening comment, with the total sample count
  // in the low bits; three frames give 12288.
  const uint64_t packed = (uint64_t(8000) << 44) | (uint64_t(0) << 41) | (uint64_t(15) << 36) | total;
  // 2 + 2 + 3 + 3 + 8 + 16 = 34 bytes, the length declared in the header packet below.
  const QByteArray streamInfo = be(kBlock, 2) + be(kBlock, 2) + be(0, 3) + be(0, 3) + be(packed, 8) + QByteArray(16, '\0');
  const QByteArray first = QByteArray("\x7F" "FLAC", 5) + char(1) + char(0) + be(1, 2) + QByteArray("fLaC") + be(34, 4) + streamInfo;
  const QByteArray vendor("melodane-test");
  // Its 3-byte length counts the vendor length field, the 13-byte vendor and an empty list count:
  // 4 + 13 + 4 = 21.
  const QByteArray comment = char(0x84) + be(4 + vendor.size() + 4, 3) + le(vendor.size(), 4) + vendor + le(0, 4);
  // The two header packets get sequence numbers 0 and 1 and granule 0; only the first page carries
  // flag 0x02, and only the last frame's page carries 0x04.
  QByteArray out = oggPage(first, 0x02, 0, 0) + oggPage(comment, 0, 0, 1);
  for (int f = 0; f < frames; ++f) {
    QByteArray frame = QByteArray("\xFF\xF8\xC4\x08", 4) + char(f);
    frame += char(crc8(frame));
    frame += char(0x02);  // verbatim subframe
    // Big-endian 16-bit sine samples with amplitude 4000; the phase uses the absolute sample
    // index, so the wave runs on across frames.
    for (int i = 0; i < kBlock; ++i) frame += be(uint16_t(int16_t(4000 * std::sin((f * kBlock + i) * 0.25))), 2);
    frame += be(crc16(frame), 2);
    // Granule is the sample count at the end of the page: the third frame ends at 12288, which is
    // 1536 ms at 8 kHz, the length OggPlaysToItsEnd expects.
    out += oggPage(frame, f + 1 == frames ? 0x04 : 0, uint64_t(f + 1) * kBlock, uint32_t(f + 2));
  }
  return out;
}

// Fails the current test unless the query succeeds, then parses the reply; a non-numeric reply
// yields 0.
qint64 status(const char* what) {
  QString r;
  EXPECT_EQ(mediaCommand(QStringLiteral("status song ") + what, &r), kMediaOk);
  return r.toLongLong();
}

// The spin limit is one second beyond the wait, so the elapsed check, not the timeout, ends it.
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
  // Set before any status query so every length and position below is compared in milliseconds.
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
  // Once played out, the position stays at the 1500 ms length rather than returning to 0.
  EXPECT_EQ(status("position"), 1500);

  // A seek back to the start makes it playable again.
  ASSERT_EQ(mediaCommand("seek song to 0"), kMediaOk);
  ASSERT_EQ(mediaCommand("play song"), kMediaOk);
  ASSERT_TRUE(platform_testing::spinUntil([] { return status("position") >= 200; }, 5000));
  EXPECT_LT(status("position"), 1500);
  EXPECT_EQ(mediaCommand("close song"), kMediaOk);
  // A closed alias no longer exists, so queries on it report an unknown alias.
  EXPECT_EQ(mediaCommand("status song position"), kMediaNoSuchAlias);
}

TEST_F(Media, OggPlaysToItsEnd) {
  const QString path = home.writeBytes("tone.oga", oggFlacFile(3));
  ASSERT_EQ(mediaCommand("open \"" + path + "\" alias song"), kMediaOk);
  EXPECT_NEAR(status("length"), 1536, 20);
  ASSERT_EQ(mediaCommand("play song"), kMediaOk);
  QString mode;
  ASSERT_TRUE(platform_testing::spinUntil([&] {
    mediaCommand("status song mode", &mode);
    return mode == "stopped";
  }, 8000));
  EXPECT_EQ(status("position"), status("length"));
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
  // Aliases compare without case: "SONG" collides with the open "song".
  EXPECT_EQ(mediaCommand("open \"" + tone + "\" alias SONG"), kMediaAliasInUse);
  EXPECT_EQ(mediaCommand("seek song to soon"), kMediaBadParameter);
  EXPECT_EQ(mediaCommand("set song time format frames"), kMediaBadParameter);
  // Requires text for every value from kMediaUnknownCommand through kMediaNoAudioOutput, treating
  // them as one contiguous range; a code outside it, such as 999, has no text.
  for (int code = kMediaUnknownCommand; code <= kMediaNoAudioOutput; ++code) EXPECT_FALSE(mediaErrorText(code).isEmpty()) << code;
  EXPECT_TRUE(mediaErrorText(999).isEmpty());
}

}  // namespace
