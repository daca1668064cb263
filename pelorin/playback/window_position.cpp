/*
 * Computes and applies the main window's positions in twips through a WindowPlacer that reaches
 * the window only via PlacedWindow. SetWindowPosition snaps a requested position to the screen
 * edges and stores it in the record, together with the hidden position at the nearest edge.
 * UpdatePosAria then notes the screen quadrant, which ResizeWindow uses to choose which stored
 * coordinates shift. SlideWindow moves between the shown and hidden positions, stepping along
 * kSlideSteps when animation is allowed, and Dodge toggles a vertical offset before sliding again.
 * Shown, hidden and dodge state live in state_; positions live in the record.
 */
#include "window_position.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/screen.h"

namespace mdlWindowPos {
namespace {

// Fraction k/32 of the way, rounded: from 0 to 320 with k = 9 gives 90.
int32_t partOfWay(int32_t from, int32_t to, int k) {
  return from + static_cast<int32_t>(std::nearbyint((double(to) - from) * k / 32.0));
}

}  // namespace

// noWindow_ is declared before window_, so it already exists when window_ takes its address in the
// case with no window.
WindowPlacer::WindowPlacer(PlacedWindow* window)
    : noWindow_(window ? nullptr : std::make_unique<PlacedWindow>()), window_(window ? window : noWindow_.get()) {}

WindowPlacer::~WindowPlacer() = default;

QSize WindowPlacer::screenSize() const { return window_->ScreenTwips().size(); }

void WindowPlacer::SetRecord(mdlSettings::WindowRecord* record) { record_ = record; }
// Without SetRecord, reads and writes go to ownRecord_.
mdlSettings::WindowRecord& WindowPlacer::Record() { return record_ ? *record_ : ownRecord_; }
void WindowPlacer::ResetState() { state_ = WindowState(); }

void WindowPlacer::MoveTo(int32_t left, int32_t top) { window_->MoveWindow(left, top); }

void WindowPlacer::SetWindowPosition(int32_t& leftInOut, int32_t& topInOut) {
  window_->ClearDragPause();
  mdlSettings::WindowRecord& w = Record();
  WindowState& s = state_;
  int32_t left = leftInOut, top = topInOut;
  // keep marks a hidden window given an on-screen position: once the new places are stored, it is
  // shown there and slid back into hiding, animated.
  bool keep = s.SlidAway;
  const QSize screen = screenSize(), win = window_->WindowSizeTwips();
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
  // Full-window mode takes only the correction above: no snapping, and the record is left as it
  // was.
  if (s.FullWindowMode) return;

  // Dragged near an edge, the window stands 2 pixels beyond it.
  if (top > sh - wh - 8 * tpy) top = sh - wh + 2 * tpy;
  if (top < 8 * tpy) top = -2 * tpy;
  if (left > sw - ww - 8 * tpx) left = sw - ww + 2 * tpx;
  if (left < 8 * tpx) left = -2 * tpx;

  // The hiding edge defaults to the nearer side horizontally. Closeness within 20 pixels of the
  // bottom, top, right or left edge then overrides it, checked in that order, so the side edges
  // win over top and bottom.
  int area = double(left) > (double(sw) - ww) / 2 ? 2 : 0;
  if (top > sh - wh - 20 * tpy) area = 3;
  if (top < 20 * tpy) area = 1;
  if (left > sw - ww - 20 * tpx) area = 2;
  if (left < 20 * tpx) area = 0;

  w.WinLeft = left;
  w.WinTop = top;
  // Each hidden position leaves 4 pixels of the window on screen at its edge and keeps the other
  // coordinate unchanged.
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

  // The window goes to the position matching its current state, and any dodge is dropped.
  if (s.SlidAway)
    window_->MoveWindow(w.HideWinLeft, w.HideWinTop);
  else
    window_->MoveWindow(w.WinLeft, w.WinTop);
  UpdatePosAria();
  s.DodgeOffset = 0;

  if (keep) {
    window_->MoveWindow(w.WinLeft, w.WinTop);
    SlideWindow(false, true);
  }
}

// Quadrant of the shown position relative to the centred place: 0 upper left, 1 upper right, 2
// lower left, 3 lower right.
void WindowPlacer::UpdatePosAria() {
  mdlSettings::WindowRecord& w = Record();
  const QSize screen = screenSize(), win = window_->WindowSizeTwips();
  const bool leftHalf = double(w.WinLeft) < (double(screen.width()) - win.width()) / 2;
  const bool topHalf = double(w.WinTop) < (double(screen.height()) - win.height()) / 2;
  w.PosAria = static_cast<int16_t>((leftHalf ? 0 : 1) + (topHalf ? 0 : 2));
}

// The growth in each direction is subtracted from the coordinates listed for the quadrant. For
// PosAria 3, a window 300 twips wider moves its shown left edge 300 twips, so its right edge stays
// put. The window is then moved and sized at the position of its current state.
void WindowPlacer::ResizeWindow(int32_t newW, int32_t newH) {
  mdlSettings::WindowRecord& w = Record();
  const QSize old = window_->WindowSizeTwips();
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
  const int32_t left = state_.SlidAway ? w.HideWinLeft : w.WinLeft;
  const int32_t top = state_.SlidAway ? w.HideWinTop : w.WinTop;
  window_->MoveAndSize(left, top, newW, newH);
}

// The view plus 4 pixels minus the current inner size gives the growth in pixels, which is added
// to the outer size in twips: view 200, inner 180 and outer 3000 at 15 twips per pixel give 3360.
QSize OuterSizeForView(QSize view, QSize inner, QSize outer) {
  return QSize((view.width() + 4 - inner.width()) * platform::twipsPerPixelX() + outer.width(),
               (view.height() + 4 - inner.height()) * platform::twipsPerPixelY() + outer.height());
}

QPoint WindowPlacer::SlideTarget(bool show) {
  const mdlSettings::WindowRecord& w = Record();
  if (state_.FullWindowMode) {
    const QSize win = window_->WindowSizeTwips();
    const int32_t tpx = platform::twipsPerPixelX(), tpy = platform::twipsPerPixelY();
    // Hidden, a 20 x 100 pixel corner stays on screen at the top left.
    return show ? QPoint(-4 * tpx, -4 * tpy) : QPoint(20 * tpx - win.width(), 100 * tpy - win.height());
  }
  // The dodge offset applies only to the shown place.
  return show ? QPoint(w.WinLeft, w.WinTop + state_.DodgeOffset) : QPoint(w.HideWinLeft, w.HideWinTop);
}

// SlidAway changes before the move, so it already reports the target state during the slide. The
// animation runs only outside full-window mode, with AnimeOnHide set and a real distance to cover:
// eight steps with a 5 ms pause each. The final move always lands exactly on the target.
void WindowPlacer::SlideWindow(bool show, bool animate) {
  window_->ShowMoveBar1(false);
  window_->ShowLogo(false);
  const QPoint from = window_->WindowPosTwips();
  const QPoint to = SlideTarget(show);
  WindowState& s = state_;
  s.SlidAway = !show;
  const mdlSettings::SettingsRecord settings = mdlSettings::GetSettings();
  if (!s.FullWindowMode && to != from && animate && settings.AnimeOnHide) {
    for (int k : kSlideSteps) {
      window_->MoveWindow(partOfWay(from.x(), to.x(), k), partOfWay(from.y(), to.y(), k));
      window_->Repaint();
      platform::clock().pause(kSlidePauseMs);
    }
  }
  window_->MoveWindow(to.x(), to.y());
  window_->Repaint();
  // The move bar returns only when neither WindowMode nor full-window mode is on; the logo always
  // returns.
  if (!settings.WindowMode && !s.FullWindowMode) window_->ShowMoveBar1(true);
  window_->ShowLogo(true);
}

// The first call steps one window height toward the screen's middle: down when the window's centre
// is above the middle, up otherwise; the next call steps back. A window 50 pixels high centred at
// 200 of 768 pixels gets +50 pixels in twips. The slide keeps the current shown or hidden state.
void WindowPlacer::Dodge() {
  WindowState& s = state_;
  if (s.FullWindowMode) return;
  if (s.DodgeOffset == 0) {
    const int32_t wh = window_->WindowSizeTwips().height();
    const double centre = window_->WindowPosTwips().y() + wh / 2.0;
    s.DodgeOffset = centre < screenSize().height() / 2.0 ? wh : -wh;
  } else {
    s.DodgeOffset = 0;
  }
  SlideWindow(!s.SlidAway, true);
}

QRect WindowPlacer::FullWindowRectTwips() {
  const QSize screen = screenSize();
  const int32_t tpx = platform::twipsPerPixelX(), tpy = platform::twipsPerPixelY();
  // Starts 4 pixels before each screen edge and grows each size by 8 pixels.
  return QRect(-4 * tpx, -4 * tpy, screen.width() + 8 * tpx, screen.height() + 8 * tpy);
}

}  // namespace mdlWindowPos
