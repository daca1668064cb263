#include "window_position.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/screen.h"

namespace mdlWindowPos {
namespace {

struct Module {
  WindowHooks hooks;
  mdlSettings::WindowRecord ownRecord;
  mdlSettings::WindowRecord* record = nullptr;
  WindowState state;
};
Module g;

mdlSettings::WindowRecord& rec() { return g.record ? *g.record : g.ownRecord; }

QSize screenSize() {
  return g.hooks.screenTwips ? g.hooks.screenTwips().size() : QSize(1024 * 15, 768 * 15);
}
QSize windowSize() { return g.hooks.windowSizeTwips ? g.hooks.windowSizeTwips() : QSize(); }
QPoint windowPos() { return g.hooks.windowPosTwips ? g.hooks.windowPosTwips() : QPoint(); }
void moveWindow(int32_t left, int32_t top) {
  if (g.hooks.moveWindow) g.hooks.moveWindow(left, top);
}
void repaint() {
  if (g.hooks.repaint) g.hooks.repaint();
}
void showMoveBar1(bool on) {
  if (g.hooks.showMoveBar1) g.hooks.showMoveBar1(on);
}
void showLogo(bool on) {
  if (g.hooks.showLogo) g.hooks.showLogo(on);
}

int32_t partOfWay(int32_t from, int32_t to, int k) {
  return from + static_cast<int32_t>(std::nearbyint((double(to) - from) * k / 32.0));
}

}  // namespace

void SetHooks(WindowHooks hooks) { g.hooks = std::move(hooks); }
void SetRecord(mdlSettings::WindowRecord* record) { g.record = record; }
mdlSettings::WindowRecord& Record() { return rec(); }
WindowState& State() { return g.state; }
void ResetState() { g.state = WindowState(); }

void MoveTo(int32_t left, int32_t top) { moveWindow(left, top); }

void SetWindowPosition(int32_t& leftInOut, int32_t& topInOut) {
  if (g.hooks.clearDragPause) g.hooks.clearDragPause();
  mdlSettings::WindowRecord& w = rec();
  WindowState& s = g.state;
  int32_t left = leftInOut, top = topInOut;
  bool keep = s.SlidAway;
  const QSize screen = screenSize(), win = windowSize();
  const int32_t sw = screen.width(), sh = screen.height(), ww = win.width(), wh = win.height();
  const int32_t tpx = platform::twipsPerPixelX(), tpy = platform::twipsPerPixelY();

  // A hidden window asked to stand off the screen stays where it was kept.
  if (s.SlidAway && (left < 0 || left > sw - ww)) {
    left = w.WinLeft;
    keep = false;
  }
  if (s.SlidAway && (top < 0 || top > sh - wh)) {
    top = w.WinTop;
    keep = false;
  }
  leftInOut = left;
  topInOut = top;
  if (s.FullWindowMode) return;

  // Dragged near an edge, the window stands 2 pixels beyond it.
  if (top > sh - wh - 8 * tpy) top = sh - wh + 2 * tpy;
  if (top < 8 * tpy) top = -2 * tpy;
  if (left > sw - ww - 8 * tpx) left = sw - ww + 2 * tpx;
  if (left < 8 * tpx) left = -2 * tpx;

  int area = double(left) > (double(sw) - ww) / 2 ? 2 : 0;
  if (top > sh - wh - 20 * tpy) area = 3;
  if (top < 20 * tpy) area = 1;
  if (left > sw - ww - 20 * tpx) area = 2;
  if (left < 20 * tpx) area = 0;

  w.WinLeft = left;
  w.WinTop = top;
  switch (area) {
    case 0:
      w.HideWinLeft = 4 * tpx - ww;
      w.HideWinTop = top;
      break;
    case 1:
      w.HideWinTop = 4 * tpy - wh;
      w.HideWinLeft = left;
      break;
    case 2:
      w.HideWinLeft = sw - 4 * tpx;
      w.HideWinTop = top;
      break;
    default:
      w.HideWinTop = sh - 4 * tpy;
      w.HideWinLeft = left;
      break;
  }
  leftInOut = left;
  topInOut = top;

  if (s.SlidAway)
    moveWindow(w.HideWinLeft, w.HideWinTop);
  else
    moveWindow(w.WinLeft, w.WinTop);
  UpdatePosAria();
  s.DodgeOffset = 0;

  if (keep) {
    moveWindow(w.WinLeft, w.WinTop);
    SlideWindow(false, true);
  }
}

void UpdatePosAria() {
  mdlSettings::WindowRecord& w = rec();
  const QSize screen = screenSize(), win = windowSize();
  const bool leftHalf = double(w.WinLeft) < (double(screen.width()) - win.width()) / 2;
  const bool topHalf = double(w.WinTop) < (double(screen.height()) - win.height()) / 2;
  w.PosAria = static_cast<int16_t>((leftHalf ? 0 : 1) + (topHalf ? 0 : 2));
}

void ResizeWindow(int32_t newW, int32_t newH) {
  mdlSettings::WindowRecord& w = rec();
  const QSize old = windowSize();
  const int32_t dW = newW - old.width(), dH = newH - old.height();
  switch (w.PosAria) {
    case 0:
      w.HideWinLeft -= dW;
      w.HideWinTop -= dH;
      break;
    case 1:
      w.WinLeft -= dW;
      w.HideWinTop -= dH;
      break;
    case 2:
      w.WinTop -= dH;
      w.HideWinLeft -= dW;
      break;
    case 3:
      w.WinLeft -= dW;
      w.WinTop -= dH;
      break;
    default:
      break;
  }
  const int32_t left = g.state.SlidAway ? w.HideWinLeft : w.WinLeft;
  const int32_t top = g.state.SlidAway ? w.HideWinTop : w.WinTop;
  if (g.hooks.moveAndSize) g.hooks.moveAndSize(left, top, newW, newH);
}

QSize OuterSizeForView(QSize view, QSize inner, QSize outer) {
  return QSize((view.width() + 4 - inner.width()) * platform::twipsPerPixelX() + outer.width(),
               (view.height() + 4 - inner.height()) * platform::twipsPerPixelY() + outer.height());
}

QPoint SlideTarget(bool show) {
  const mdlSettings::WindowRecord& w = rec();
  if (g.state.FullWindowMode) {
    const QSize win = windowSize();
    const int32_t tpx = platform::twipsPerPixelX(), tpy = platform::twipsPerPixelY();
    // Hidden, a 20 x 100 pixel corner stays on screen at the top left.
    return show ? QPoint(-4 * tpx, -4 * tpy) : QPoint(20 * tpx - win.width(), 100 * tpy - win.height());
  }
  return show ? QPoint(w.WinLeft, w.WinTop + g.state.DodgeOffset) : QPoint(w.HideWinLeft, w.HideWinTop);
}

void SlideWindow(bool show, bool animate) {
  showMoveBar1(false);
  showLogo(false);
  const QPoint from = windowPos();
  const QPoint to = SlideTarget(show);
  WindowState& s = g.state;
  s.SlidAway = !show;
  const mdlSettings::SettingsRecord settings = mdlSettings::GetSettings();
  if (!s.FullWindowMode && to != from && animate && settings.AnimeOnHide) {
    for (int k : kSlideSteps) {
      moveWindow(partOfWay(from.x(), to.x(), k), partOfWay(from.y(), to.y(), k));
      repaint();
      platform::clock().pause(kSlidePauseMs);
    }
  }
  moveWindow(to.x(), to.y());
  repaint();
  if (!settings.WindowMode && !s.FullWindowMode) showMoveBar1(true);
  showLogo(true);
}

void Dodge() {
  WindowState& s = g.state;
  if (s.FullWindowMode) return;
  if (s.DodgeOffset == 0) {
    const int32_t wh = windowSize().height();
    const double centre = windowPos().y() + wh / 2.0;
    s.DodgeOffset = centre < screenSize().height() / 2.0 ? wh : -wh;
  } else {
    s.DodgeOffset = 0;
  }
  SlideWindow(!s.SlidAway, true);
}

QRect FullWindowRectTwips() {
  const QSize screen = screenSize();
  const int32_t tpx = platform::twipsPerPixelX(), tpy = platform::twipsPerPixelY();
  return QRect(-4 * tpx, -4 * tpy, screen.width() + 8 * tpx, screen.height() + 8 * tpy);
}

}  // namespace mdlWindowPos
