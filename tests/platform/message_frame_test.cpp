/*
 * Tests the frames that carry a window message between processes. A request frame is "SKWM", six
 * little-endian 32-bit fields (kind, msg, wParam, lParam, dwData, payload length) and then the
 * payload, a 28-byte header in all; header() builds that layout by hand to compare with the
 * encoder. checkRequestFrame judges a buffer that may be partly received, decodeRequestFrame reads
 * a whole one, and a reply frame is "SKWR" followed by a 64-bit little-endian result.
 */
#include "platform/message_frame.h"
#include "platform_support.h"

#include <gtest/gtest.h>

#include <vector>

using platform_testing::le32;

namespace {

// Signed fields are cast first, so wParam -1 goes out as ff ff ff ff.
QByteArray header(uint32_t kind, int32_t msg, int32_t wParam, int32_t lParam, uint32_t dwData, uint32_t length) {
  return "SKWM" + le32(kind) + le32(static_cast<uint32_t>(msg)) + le32(static_cast<uint32_t>(wParam)) + le32(static_cast<uint32_t>(lParam)) +
         le32(dwData) + le32(length);
}

}  // namespace

TEST(MessageFrame, RequestFramesAreLaidOutFieldByField) {
  struct Case {
    const char* what;
    platform::WindowMessage message;
    QByteArray bytes;
  };
  // The number goes in wParam and the name, in UTF-8, is the payload: ("Sakura", 1024) gives
  // header(2, 0, 1024, 0, 0, 6) + "Sakura".
  platform::WindowMessage noisyRegistered = platform::registeredMessage(QStringLiteral("Sakura"), 1024);
  noisyRegistered.msg = 5;  // fields a kind does not use go out as 0
  noisyRegistered.lParam = 6;
  noisyRegistered.dwData = 7;
  // A plain message carries no payload, so the expected frame has length 0 and none of "dropped".
  platform::WindowMessage plainWithPayload = platform::plainMessage(0x10, -1, 0x12345678);
  plainWithPayload.payload = "dropped";
  const std::vector<Case> cases = {
      {"copy data", platform::copyDataMessage(0x01020304, 9801, "abc"), header(1, 0, 0x01020304, 0, 9801, 3) + "abc"},
      {"empty copy data", platform::copyDataMessage(7, 9801, {}), header(1, 0, 7, 0, 9801, 0)},
      {"registered", noisyRegistered, header(2, 0, 1024, 0, 0, 6) + "Sakura"},
      {"registered name in UTF-8", platform::registeredMessage(QStringLiteral("さ"), 1), header(2, 0, 1, 0, 0, 3) + "\xE3\x81\x95"},
      {"plain", plainWithPayload, header(3, 0x10, -1, 0x12345678, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray frame = platform::encodeRequestFrame(c.message);
    EXPECT_EQ(frame.toHex(), c.bytes.toHex());
    qsizetype size = 0;
    // On Complete, size is set to the whole frame's length, header and payload.
    ASSERT_EQ(platform::checkRequestFrame(frame, &size), platform::FrameStatus::Complete);
    EXPECT_EQ(size, frame.size());
    const platform::WindowMessage back = platform::decodeRequestFrame(frame);
    EXPECT_EQ(back.kind, c.message.kind);
    // Encoding the decoded message must give back the same bytes, so no field is lost either way.
    EXPECT_EQ(platform::encodeRequestFrame(back), frame);
  }
  EXPECT_EQ(platform::encodeRequestFrame(platform::copyDataMessage(1, 9801, "x")).left(4), QByteArray("SKWM"));
}

TEST(MessageFrame, ReceivedBytesAreJudgedAsSoonAsPossible) {
  struct Case {
    const char* what;
    QByteArray received;
    platform::FrameStatus status;
    qsizetype frameSize;  // -1: not known yet
  };
  // A length exactly at kMaxMessagePayload is allowed; the frame size, 28 plus the limit, is known
  // from the header alone before any payload arrives.
  const QByteArray limit = header(1, 0, 1, 0, 9801, platform::kMaxMessagePayload);
  const std::vector<Case> cases = {
      {"nothing yet", "", platform::FrameStatus::Incomplete, -1},
      {"part of the magic", "SKW", platform::FrameStatus::Incomplete, -1},
      {"garbage from the first byte", "GET / HTTP/1.0\r\n", platform::FrameStatus::Invalid, -1},
      {"a reply frame sent as request", "SKWR", platform::FrameStatus::Invalid, -1},
      {"header not whole", header(1, 0, 1, 0, 0, 5).left(27), platform::FrameStatus::Incomplete, -1},
      {"kind 0", header(0, 0, 0, 0, 0, 0), platform::FrameStatus::Invalid, -1},
      {"kind 4", header(4, 0, 0, 0, 0, 0), platform::FrameStatus::Invalid, -1},
      {"length one above the limit", header(1, 0, 1, 0, 9801, platform::kMaxMessagePayload + 1), platform::FrameStatus::Invalid, -1},
      {"length far above the limit", header(1, 0, 1, 0, 9801, 0xFFFFFFFFu), platform::FrameStatus::Invalid, -1},
      {"length at the limit, payload coming", limit, platform::FrameStatus::Incomplete, 28 + platform::kMaxMessagePayload},
      {"payload cut short", header(1, 0, 1, 0, 9801, 4) + "ab", platform::FrameStatus::Incomplete, 32},
      {"whole", header(1, 0, 1, 0, 9801, 4) + "abcd", platform::FrameStatus::Complete, 32},
      {"whole, bytes after it", header(3, 2, 0, 0, 0, 0) + "zz", platform::FrameStatus::Complete, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // size starts at -1, so the cases that expect -1 check that no size is reported while it is
    // unknown or the frame is invalid.
    qsizetype size = -1;
    EXPECT_EQ(platform::checkRequestFrame(c.received, &size), c.status);
    EXPECT_EQ(size, c.frameSize);
  }
}

TEST(MessageFrame, ReplyFrames) {
  // Result 1 is "SKWR" followed by 01 and seven zero bytes; -2 in the next line shows the two's
  // complement form.
  EXPECT_EQ(platform::encodeReplyFrame(1).toHex(), QByteArray("534b57520100000000000000"));
  EXPECT_EQ(platform::encodeReplyFrame(-2).toHex(), QByteArray("534b5752feffffffffffffff"));
  EXPECT_EQ(platform::decodeReplyFrame(platform::encodeReplyFrame(INT64_MIN)), INT64_MIN);
  // "SKWR1234" is eight bytes, four short of a reply frame, and the next line's request magic is
  // also refused.
  EXPECT_FALSE(platform::decodeReplyFrame(QByteArray("SKWR1234")).has_value());
  EXPECT_FALSE(platform::decodeReplyFrame(QByteArray("SKWM\1\0\0\0\0\0\0\0", 12)).has_value());
}
