#pragma once
// Window messages between the programs of the desktop: every window that receives them owns
// an endpoint, a Unix stream socket wnd/H in the runtime folder (H = pid * 256 + k), served by
// the Qt event loop. One message is one connection: request frame in, reply frame out.
//
// Everything here belongs to the thread that runs the event loop; it is not thread-safe.
#include "platform/message_frame.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

using WindowHandle = int32_t;

inline constexpr int kSendTimeoutMs = 5000;
inline constexpr int kFrameTimeLimitMs = 2000;

// Handles one message and gives its result. Without a handler, copy data answers 1 and
// every other message 0.
using MessageHandler = std::function<int64_t(const WindowMessage&)>;

// Opens an endpoint for a window of this process; 0 when none can be opened (`error` says why).
WindowHandle openWindowEndpoint(MessageHandler handler, QString* error = nullptr);
// Removes the endpoint's file and drops requests it has not answered yet.
void closeWindowEndpoint(WindowHandle handle);
void setWindowHandler(WindowHandle handle, MessageHandler handler);
bool isOwnWindow(WindowHandle handle);

// Synchronous send: the reply's result, or nothing when the target is missing, refuses or does
// not answer within the limit (negative: kSendTimeoutMs, or what setMessageLimits set). While
// it waits, requests that reach this process's own endpoints are handled, in order.
std::optional<int64_t> sendWindowMessage(WindowHandle target, const WindowMessage& m, int timeoutMs = -1);
// Post: the frame is written and the connection closed; the reply is not awaited. False when
// the target is missing or refuses.
bool postWindowMessage(WindowHandle target, const WindowMessage& m);
// Posts the registered message `name` to every endpoint in the runtime folder except `sender`'s.
// Returns how many endpoints it reached.
int broadcastRegisteredMessage(WindowHandle sender, const QString& name, int32_t wParam);

std::optional<int64_t> sendCopyData(WindowHandle target, WindowHandle sender, uint32_t dwData, const QByteArray& bytes, int timeoutMs = -1);

// A copy-data send that holds this thread at most `holdMs`: a target that has not replied by
// then keeps its connection for the rest of the usual limit in the background, so a client that
// never answers cannot stall the sender. Nothing when the target is missing, refuses or has not
// replied within `holdMs`.
std::optional<int64_t> sendCopyDataHolding(WindowHandle target, WindowHandle sender, uint32_t dwData, const QByteArray& bytes,
                                           int holdMs);
// Sends of that kind whose reply is still awaited in the background.
int lingeringSends();

// Tests shorten the waits; values of 0 or less restore the standard limits.
void setMessageLimits(int sendTimeoutMs, int frameTimeLimitMs);

// An endpoint that lives as long as this object.
class WindowEndpoint {
 public:
  explicit WindowEndpoint(MessageHandler handler = {});
  ~WindowEndpoint();
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;

  bool isOpen() const { return handle_ != 0; }
  WindowHandle handle() const { return handle_; }
  const QString& error() const { return error_; }
  void setHandler(MessageHandler handler);
  void close();

 private:
  WindowHandle handle_ = 0;
  QString error_;
};

}  // namespace platform
