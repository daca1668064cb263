/*
 * Keeps the single hooked window and its previous handler in one shared state. hook puts a
 * procedure in front of the window, passOn forwards messages to the saved handler, and unhook puts
 * that handler back. sendResponse delivers replies from the hooked window.
 */
#include "sstp_window.h"

#include "shared/sstp_text.h"

namespace sstpWindow {
namespace {

struct State {
  platform::WindowHandle hooked = 0;
  platform::MessageHandler previous;
};

State& st() {
  static State s;
  return s;
}

}  // namespace

bool hook(platform::WindowHandle window, platform::MessageHandler procedure, platform::MessageHandler previous) {
  State& s = st();
  // While any window is hooked, a further hook changes nothing and still reports success.
  if (s.hooked != 0) return true;
  if (!platform::isOwnWindow(window)) return false;
  s.hooked = window;
  s.previous = std::move(previous);
  platform::setWindowHandler(window, std::move(procedure));
  return true;
}

void unhook() {
  State& s = st();
  if (s.hooked == 0) return;
  // The saved handler is kept after unhooking; only reset forgets it.
  platform::setWindowHandler(s.hooked, s.previous);
  s.hooked = 0;
}

platform::WindowHandle hooked() { return st().hooked; }

void reset() { st().previous = {}; }

int64_t passOn(const platform::WindowMessage& m) {
  // A copy: the procedure may unhook or rehook the window while it runs.
  const platform::MessageHandler previous = st().previous;
  if (previous) return previous(m);
  // With no previous handler, copy data is answered 1 and every other message 0.
  return m.kind == platform::MessageKind::CopyData ? 1 : 0;
}

void sendResponse(int32_t hwnd, const QString& text) {
  if (hwnd == 0) return;
  platform::sendCopyDataHolding(hwnd, st().hooked, mdlSSTP::kSstpDwData, mdlSSTP::ResponseBytes(text), kResponseHoldMs);
}

}  // namespace sstpWindow
