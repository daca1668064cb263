#pragma once
// The Direct SSTP endpoint of the main window: requests arrive as copy data and are answered
// by copy data to the window their "HWnd:" names; the "Sakura" broadcast, the tray icon, the
// close command and the end of the session pass here as well.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/window_endpoint.h"

namespace mdlSSTP {

inline constexpr char16_t kSakuraMessageName[] = u"Sakura";
inline constexpr int32_t kFmoChanged = 1024;  // wParam of "Sakura": another program changed the FMO
inline constexpr int32_t kTrayCallback = 1025;
inline constexpr int32_t kWmLButtonDown = 513;
inline constexpr int32_t kWmRButtonDown = 516;
inline constexpr int32_t kWmSysCommand = 274;
inline constexpr int32_t kScClose = 61536;
inline constexpr int32_t kScMove = 61458;
inline constexpr int32_t kWmQueryEndSession = 17;

// What the endpoint asks of the main window; each may stay empty (then nothing happens).
struct MainFormHooks {
  std::function<void()> reloadFMOatSSP;
  // Winds the program down through its quit talk instead of closing at once.
  std::function<void()> QuicklyEnd;
  // The window was dragged by its body: keep its new position.
  std::function<void()> SetWindowPosiston;
  std::function<void(bool quiet)> DilectQuiet;
  // The tray icon was pressed (kWmLButtonDown or kWmRButtonDown): bring the window to the
  // front and take it as that mouse-down at (0, 0).
  std::function<void(int32_t mouseMessage)> trayMouseDown;
};
void SetMainFormHooks(MainFormHooks hooks);
const MainFormHooks& MainForm();

// Puts SstpWndProc in front of the window's own procedure `previous` (which receives every
// message the endpoint does not consume). False when `window` is no endpoint of this process.
// Nothing changes while a window is hooked.
bool HookSstpWindow(platform::WindowHandle window, platform::MessageHandler previous = {});
// Gives the window its own procedure back.
void UnhookSstpWindow();
platform::WindowHandle HookedWindow();

int64_t SstpWndProc(const platform::WindowMessage& m);

// One Direct SSTP request: decoded, handled and answered.
void ReceiveCopyData(const QByteArray& bytes);
// What ReceiveCopyData does short of sending: the request decoded and handled, and its
// response with the window it goes to (window 0 and no response when it names none).
struct SstpAnswer {
  int32_t hwnd = 0;
  QString response;
};
SstpAnswer answerCopyData(const QByteArray& bytes);
// Completes `text` (CR LF, NUL) and sends it by copy data to `hwnd` (nothing for 0).
void SendSstpResponse(int32_t hwnd, const QString& text);

// Forgets the hooks and the previous procedure (the window must be unhooked first).
void ResetSstpWindow();

}  // namespace mdlSSTP
