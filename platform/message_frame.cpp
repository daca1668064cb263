/*
 * Builds and parses the frames that carry one window message: requests made of a fixed
 * little-endian header followed by a payload, and fixed-size replies carrying a 64-bit result. The
 * three constructors fill only the fields their kind uses, and encodeRequestFrame writes zero for
 * the rest. A receiver passes its growing buffer to checkRequestFrame until it reports Complete,
 * then hands the frame to decodeRequestFrame.
 */
#include "message_frame.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Stores four bytes at p, least significant first, whatever the host's byte order.
void putU32(char* p, uint32_t v) { qToLittleEndian(v, p); }
uint32_t getU32(const char* p) { return qFromLittleEndian<uint32_t>(p); }

}  // namespace

WindowMessage copyDataMessage(int32_t sender, uint32_t dwData, QByteArray bytes) {
  WindowMessage m;
  m.kind = MessageKind::CopyData;
  m.wParam = sender;
  m.dwData = dwData;
  m.payload = std::move(bytes);
  return m;
}

WindowMessage registeredMessage(const QString& name, int32_t wParam) {
  WindowMessage m;
  m.kind = MessageKind::Registered;
  m.wParam = wParam;
  m.payload = name.toUtf8();
  return m;
}

WindowMessage plainMessage(int32_t msg, int32_t wParam, int32_t lParam) {
  WindowMessage m;
  m.kind = MessageKind::Plain;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  return m;
}

QString registeredName(const WindowMessage& m) { return QString::fromUtf8(m.payload); }

QByteArray encodeRequestFrame(const WindowMessage& m) {
  const bool plain = m.kind == MessageKind::Plain;
  const bool copy = m.kind == MessageKind::CopyData;
  const QByteArray& payload = plain ? QByteArray() : m.payload;
  // Header offsets are magic 0, kind 4, msg 8, wParam 12, lParam 16, dwData 20 and length 24. A
  // Registered name "ab" gives a 30-byte frame with length 2; a Plain message gives 28 bytes
  // whatever its payload holds.
  QByteArray f(kRequestHeaderSize + payload.size(), Qt::Uninitialized);
  char* p = f.data();
  std::memcpy(p, "SKWM", 4);
  putU32(p + 4, static_cast<uint32_t>(m.kind));
  putU32(p + 8, static_cast<uint32_t>(plain ? m.msg : 0));
  // Signed values travel as their 32-bit pattern: -1 becomes FFFFFFFF and decodes back to -1.
  putU32(p + 12, static_cast<uint32_t>(m.wParam));
  putU32(p + 16, static_cast<uint32_t>(plain ? m.lParam : 0));
  putU32(p + 20, copy ? m.dwData : 0u);
  putU32(p + 24, static_cast<uint32_t>(payload.size()));
  if (!payload.isEmpty()) std::memcpy(p + kRequestHeaderSize, payload.constData(), payload.size());
  return f;
}

QByteArray encodeReplyFrame(int64_t result) {
  QByteArray f(kReplyFrameSize, Qt::Uninitialized);
  std::memcpy(f.data(), "SKWR", 4);
  // The magic fills bytes 0–3 and the signed result bytes 4–11.
  qToLittleEndian(result, f.data() + 4);
  return f;
}

FrameStatus checkRequestFrame(QByteArrayView received, qsizetype* frameSize) {
  const char* p = received.data();
  // Garbage is refused by its first bytes, without waiting for a whole header.
  const qsizetype magicHave = std::min<qsizetype>(received.size(), 4);
  if (std::memcmp(p, "SKWM", magicHave) != 0) return FrameStatus::Invalid;
  if (received.size() < kRequestHeaderSize) return FrameStatus::Incomplete;
  const uint32_t kind = getU32(p + 4);
  const uint32_t length = getU32(p + 24);
  // The kind must be one of MessageKind's three values. A valid length of 10 makes a 38-byte
  // frame.
  if (kind < 1 || kind > 3 || length > kMaxMessagePayload) return FrameStatus::Invalid;
  const qsizetype size = kRequestHeaderSize + static_cast<qsizetype>(length);
  if (frameSize) *frameSize = size;
  return received.size() >= size ? FrameStatus::Complete : FrameStatus::Incomplete;
}

WindowMessage decodeRequestFrame(QByteArrayView frame) {
  const char* p = frame.data();
  WindowMessage m;
  m.kind = static_cast<MessageKind>(getU32(p + 4));
  m.msg = static_cast<int32_t>(getU32(p + 8));
  m.wParam = static_cast<int32_t>(getU32(p + 12));
  m.lParam = static_cast<int32_t>(getU32(p + 16));
  m.dwData = getU32(p + 20);
  // The payload is cut to the bytes actually in the view.
  const qsizetype length = std::min<qsizetype>(getU32(p + 24), frame.size() - kRequestHeaderSize);
  // A Plain message has no payload to hand on; extra bytes a peer sent are ignored.
  if (m.kind != MessageKind::Plain && length > 0) m.payload = QByteArray(p + kRequestHeaderSize, length);
  return m;
}

std::optional<int64_t> decodeReplyFrame(QByteArrayView frame) {
  if (frame.size() < kReplyFrameSize || std::memcmp(frame.data(), "SKWR", 4) != 0) return std::nullopt;
  return qFromLittleEndian<int64_t>(frame.data() + 4);
}

}  // namespace platform
