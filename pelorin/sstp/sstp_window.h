#pragma once
// The Direct SSTP endpoint of the main window: requests arrive as copy data and are answered
// by copy data to the window their "HWnd:" names; the "Sakura" broadcast, the tray icon, the
// close command and the end of the session pass here as well.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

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

// The procedure of the main window's endpoint: it answers Direct SSTP and tells by signals
// what else the window was sent, for the window to act on.
class SstpWindow : public QObject {
  Q_OBJECT

 public:
  explicit SstpWindow(QObject* parent = nullptr);
  // Gives a window it hooked its own procedure back.
  ~SstpWindow() override;

  // Puts SstpWndProc in front of the window's own procedure `previous` (which receives every
  // message the endpoint does not consume). False when `window` is no endpoint of this
  // process. Nothing changes while a window is hooked.
  bool HookSstpWindow(platform::WindowHandle window, platform::MessageHandler previous = {});
  // Gives the window its own procedure back.
  void UnhookSstpWindow();
  platform::WindowHandle HookedWindow() const;

  int64_t SstpWndProc(const platform::WindowMessage& m);

 Q_SIGNALS:
  // Another program changed the FMO.
  void fmoChanged();
  // Closed, or the session ends: the program winds down through its quit talk instead of
  // closing at once. The window is unhooked by then.
  void endRequested();
  // The window was dragged by its body: keep its new position.
  void moved();
  // The tray icon was pressed (kWmLButtonDown or kWmRButtonDown): bring the window to the
  // front and take it as that mouse-down at (0, 0).
  void trayMouseDown(int32_t mouseMessage);

 private:
  bool hooked_ = false;
};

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

// Unhooks whatever window is hooked and forgets its previous procedure.
void ResetSstpWindow();

}  // namespace mdlSSTP
