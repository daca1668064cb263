#pragma once
// Answering Direct SSTP on a window: a procedure put in front of the window's own, which gets
// every message the procedure passes on, and responses sent back as copy data.
#include <QString>
#include <cstdint>

#include "platform/window_endpoint.h"

namespace sstpWindow {

// Puts `procedure` in front of the window's own procedure `previous`. False when `window` is
// no endpoint of this process; nothing changes while a window is hooked.
bool hook(platform::WindowHandle window, platform::MessageHandler procedure, platform::MessageHandler previous = {});
// Gives the window its own procedure back.
void unhook();
platform::WindowHandle hooked();
// Forgets the previous procedure (the window must be unhooked first).
void reset();

// Hands a message to the window's own procedure; without one copy data is taken (1).
int64_t passOn(const platform::WindowMessage& m);

// A client that does not take its response in this time costs the window no more: the rest of
// the delivery goes on in the background.
inline constexpr int kResponseHoldMs = 100;

// Completes `text` (CR LF, NUL), encodes it in code page 932 and sends it as copy data 9801
// from the hooked window to `hwnd` (nothing for 0).
void sendResponse(int32_t hwnd, const QString& text);

}  // namespace sstpWindow
