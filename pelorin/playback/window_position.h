#pragma once
// Where the main window stands: snapping to the screen edges, the hidden position at the
// nearest edge, the corner kept when the window changes size, the eased slide in and out of
// sight, and stepping aside (dodging). Positions are twips; the window itself is reached through
// hooks so that every rule runs without one.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>

#include "pelorin/state/settings.h"

namespace mdlWindowPos {

struct WindowHooks {
  std::function<QRect()> screenTwips;      // screen size in twips (x, y = 0)
  std::function<QSize()> windowSizeTwips;  // outer size of the window in twips
  std::function<QPoint()> windowPosTwips;  // current outer position
  std::function<void(int32_t left, int32_t top)> moveWindow;  // twips
  std::function<void(int32_t left, int32_t top, int32_t w, int32_t h)> moveAndSize;
  std::function<void()> repaint;
  std::function<void(bool)> showMoveBar1;  // picMovebar(1)
  std::function<void(bool)> showLogo;      // picLogo(1)
  std::function<void()> clearDragPause;
};

struct WindowState {
  bool FullWindowMode = false;
  // The window stands at its hidden position (it starts there).
  bool SlidAway = true;
  // Twips added to WinTop while the window is shown: 0 or plus or minus the window height.
  int32_t DodgeOffset = 0;
};

// The eased slide: thirty-seconds of the way from where the window stands to its target.
inline constexpr int kSlideSteps[8] = {1, 4, 9, 16, 23, 28, 31, 32};
inline constexpr uint32_t kSlidePauseMs = 5;

void SetHooks(WindowHooks hooks);
// The record whose WinLeft, WinTop, HideWinLeft, HideWinTop and PosAria are kept here; it must
// outlive its use. nullptr falls back to a record of the module's own.
void SetRecord(mdlSettings::WindowRecord* record);
mdlSettings::WindowRecord& Record();
WindowState& State();
// Back to the start-up state (the record and hooks stay).
void ResetState();

// Snaps and stores a new window position (twips) and computes the hidden position; the
// arguments are updated in place.
void SetWindowPosition(int32_t& left, int32_t& top);
void UpdatePosAria();
// Sizes the window to the new outer size (twips), keeping the corner given by PosAria.
void ResizeWindow(int32_t newOuterWidth, int32_t newOuterHeight);
// The outer size that makes the inner area 4 pixels wider and taller than picView.
QSize OuterSizeForView(QSize picViewPx, QSize innerPx, QSize outerTwips);
// Moves the window to its shown or hidden position.
void SlideWindow(bool show, bool animate);
// Where SlideWindow(show) goes from here.
QPoint SlideTarget(bool show);
// A click on the unyu surface: step aside by the window's height towards the screen's middle,
// or back.
void Dodge();
void MoveTo(int32_t left, int32_t top);
// Full-window mode: the window covers the screen with 4 pixels to spare on each side.
QRect FullWindowRectTwips();

}  // namespace mdlWindowPos
