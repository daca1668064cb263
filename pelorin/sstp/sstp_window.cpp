/*
 * Routes the main window's messages: copy data is decoded and answered as a Direct SSTP request,
 * and the Sakura broadcast, tray clicks, close, end of session and moves become signals. The hook
 * itself lives in sstpWindow, so one window is hooked at a time, and SstpWindow only records
 * whether it installed it. answerCopyData decodes the request and dispatches it, and
 * ReceiveCopyData sends the answer back.
 */
#include "sstp_window.h"

#include "pelorin/sstp/charset.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/state/script_queue.h"
#include "shared/sstp_text.h"
#include "shared/sstp_window.h"

namespace mdlSSTP {
namespace {

using sstpWindow::passOn;

// Every charset but Shift_JIS has a decoding of its own.
bool decodedSeparately(const QString& charset) { return CharsetOfValue(charset) != Charset::ShiftJis; }

}  // namespace

SstpWindow::SstpWindow(QObject* parent) : QObject(parent) {}

SstpWindow::~SstpWindow() {
  // Only the instance that installed the hook removes it.
  if (hooked_) UnhookSstpWindow();
}

bool SstpWindow::HookSstpWindow(platform::WindowHandle window, platform::MessageHandler previous) {
  // While any window is hooked, this reports success without installing anything, and hooked_
  // stays as it was.
  if (sstpWindow::hooked() != 0) return true;
  // The procedure captures this, so the object has to outlive the hook.
  hooked_ = sstpWindow::hook(window, [this](const platform::WindowMessage& m) { return SstpWndProc(m); }, std::move(previous));
  return hooked_;
}

void SstpWindow::UnhookSstpWindow() {
  sstpWindow::unhook();
  hooked_ = false;
}

platform::WindowHandle SstpWindow::HookedWindow() const { return sstpWindow::hooked(); }

int64_t SstpWindow::SstpWndProc(const platform::WindowMessage& m) {
  using platform::MessageKind;
  switch (m.kind) {
    case MessageKind::CopyData:
      ReceiveCopyData(m.payload);
      return 1;
    case MessageKind::Registered:
      // Registered names compare as the desktop's atoms do: without regard to case.
      if (platform::registeredName(m).compare(QString::fromUtf16(kSakuraMessageName), Qt::CaseInsensitive) != 0) return passOn(m);
      // A Sakura broadcast is consumed, returning 0, whatever its wParam; only kFmoChanged raises
      // a signal.
      if (m.wParam == kFmoChanged) Q_EMIT fmoChanged();
      return 0;
    case MessageKind::Plain:
      break;
  }
  if (m.msg == kTrayCallback) {
    if (m.lParam == kWmLButtonDown || m.lParam == kWmRButtonDown) Q_EMIT trayMouseDown(m.lParam);
    return 0;
  }
  if ((m.msg == kWmSysCommand && m.wParam == kScClose) || m.msg == kWmQueryEndSession) {
    // The hook is removed before the signal, so the window is already unhooked when endRequested
    // is handled.
    UnhookSstpWindow();
    Q_EMIT endRequested();
    return passOn(m);
  }
  if (m.msg == kWmSysCommand && m.wParam == kScMove) {
    // The message is passed on first, so the move is complete and the new position can be read
    // when moved is emitted.
    const int64_t result = passOn(m);
    Q_EMIT moved();
    return result;
  }
  return passOn(m);
}

void ReceiveCopyData(const QByteArray& bytes) {
  const SstpAnswer answer = answerCopyData(bytes);
  SendSstpResponse(answer.hwnd, answer.response);
}

SstpAnswer answerCopyData(const QByteArray& bytes) {
  const QString ansi = mdlStrConv2Unicode::SjisToText(bytes);
  const QString charset = GetHeaderValue(ansi, QStringLiteral("Charset:"));
  // Any other charset decodes as Shift_JIS, which is the text in hand.
  QStringList failureTalks;
  // The bytes are first read as Shift_JIS to find the Charset header, and only another charset
  // decodes them again. Each talk reported for a failed decoding is queued as the viewer's own
  // talk.
  const QString text = decodedSeparately(charset) ? mdlStrConv2Unicode::DecodeByCharset(bytes, charset, &failureTalks) : ansi;
  for (const QString& talk : failureTalks) scriptQueue().PushOwnTalk(talk);
  const int32_t hwnd = HeaderNumber(GetHeaderValue(text, QStringLiteral("HWnd:")));
  // With hwnd 0 there is nowhere to answer, so the request is not handled and ReceiveCopyData
  // sends nothing.
  if (hwnd == 0) return {};
  switch (MethodOf(text)) {
    case SstpMethod::Script:
      return {hwnd, DoScriptRequest(text)};
    case SstpMethod::Execute:
      return {hwnd, DoExecuteRequest(text)};
    case SstpMethod::Unknown:
      break;
  }
  return {hwnd, StatusResponse(kStatusNotImplemented)};
}

void SendSstpResponse(int32_t hwnd, const QString& text) { sstpWindow::sendResponse(hwnd, text); }

void ResetSstpWindow() {
  sstpWindow::unhook();
  sstpWindow::reset();
}

}  // namespace mdlSSTP
