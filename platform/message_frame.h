#pragma once
// The bytes of one window message on the wire: a request frame ("SKWM", kind, msg, wParam,
// lParam, dwData, length, payload) and a reply frame ("SKWR", result), little-endian.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

inline constexpr uint32_t kMaxMessagePayload = 1048576;
inline constexpr qsizetype kRequestHeaderSize = 28;
inline constexpr qsizetype kReplyFrameSize = 12;

enum class MessageKind : uint32_t {
  CopyData = 1,    // WM_COPYDATA
  Registered = 2,  // a message registered by name
  Plain = 3,       // any other message number
};

struct WindowMessage {
  MessageKind kind = MessageKind::CopyData;
  int32_t msg = 0;      // Plain: the message number
  int32_t wParam = 0;   // CopyData: the sender's window; otherwise the parameter
  int32_t lParam = 0;   // Plain: the parameter
  uint32_t dwData = 0;  // CopyData: dwData of the copy-data block
  QByteArray payload;   // CopyData: the bytes; Registered: the name in UTF-8
};

WindowMessage copyDataMessage(int32_t sender, uint32_t dwData, QByteArray bytes);
WindowMessage registeredMessage(const QString& name, int32_t wParam);
WindowMessage plainMessage(int32_t msg, int32_t wParam, int32_t lParam);
// The name a Registered message carries.
QString registeredName(const WindowMessage& m);

// Fields the table does not give a kind are written as 0 (a Plain message carries no payload).
QByteArray encodeRequestFrame(const WindowMessage& m);
QByteArray encodeReplyFrame(int64_t result);

enum class FrameStatus { Incomplete, Complete, Invalid };

// Judges the bytes received so far on a connection. Invalid: wrong magic, unknown kind or a
// length above the limit, known as soon as the 28 header bytes are in. `frameSize` gets the
// whole frame's size once the header is complete.
FrameStatus checkRequestFrame(QByteArrayView received, qsizetype* frameSize = nullptr);
// Reads a frame that checkRequestFrame found Complete; bytes after it are ignored.
WindowMessage decodeRequestFrame(QByteArrayView frame);
std::optional<int64_t> decodeReplyFrame(QByteArrayView frame);

}  // namespace platform
