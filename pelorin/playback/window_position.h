#pragma once
// Where the main window stands: snapping to the screen edges, the hidden position at the
// nearest edge, the corner kept when the window changes size, the eased slide in and out of
// sight, and stepping aside (dodging). Positions are twips; the window itself is reached through
// an interface so that every rule runs without one.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>

#include "pelorin/state/settings.h"

namespace mdlWindowPos {

// The window the rules move, in twips; without one the screen is 1024 x 768 pixels and the
// window has no size.
class PlacedWindow {
 public:
  virtual ~PlacedWindow() = default;
  // Screen size (x, y = 0).
  virtual QRect ScreenTwips() const { return QRect(0, 0, 1024 * 15, 768 * 15); }
  // Outer size and position of the window.
  virtual QSize WindowSizeTwips() const { return QSize(); }
  virtual QPoint WindowPosTwips() const { return QPoint(); }
  virtual void MoveWindow(int32_t /*left*/, int32_t /*top*/) {}
  virtual void MoveAndSize(int32_t /*left*/, int32_t /*top*/, int32_t /*width*/, int32_t /*height*/) {}
  virtual void Repaint() {}
  virtual void ShowMoveBar1(bool) {}  // picMovebar(1)
  virtual void ShowLogo(bool) {}      // picLogo(1)
  // A new position was taken: playback paused for a drag goes on.
  virtual void ClearDragPause() {}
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

// The outer size that makes the inner area 4 pixels wider and taller than picView.
QSize OuterSizeForView(QSize picViewPx, QSize innerPx, QSize outerTwips);

// The place of one window.
class WindowPlacer {
 public:
  // Moves `window` (which must outlive the placer); without one the rules run on their own.
  explicit WindowPlacer(PlacedWindow* window = nullptr);
  ~WindowPlacer();
  WindowPlacer(const WindowPlacer&) = delete;
  WindowPlacer& operator=(const WindowPlacer&) = delete;

  // The record whose WinLeft, WinTop, HideWinLeft, HideWinTop and PosAria are kept here; it
  // must outlive its use. nullptr falls back to a record of the placer's own.
  void SetRecord(mdlSettings::WindowRecord* record);
  mdlSettings::WindowRecord& Record();
  WindowState& State() { return state_; }
  const WindowState& State() const { return state_; }
  // Back to the start-up state (the record stays).
  void ResetState();

  // Snaps and stores a new window position (twips) and computes the hidden position; the
  // arguments are updated in place.
  void SetWindowPosition(int32_t& left, int32_t& top);
  void UpdatePosAria();
  // Sizes the window to the new outer size (twips), keeping the corner given by PosAria.
  void ResizeWindow(int32_t newOuterWidth, int32_t newOuterHeight);
  // Moves the window to its shown or hidden position.
  void SlideWindow(bool show, bool animate);
  // Where SlideWindow(show) goes from here.
  QPoint SlideTarget(bool show);
  // A click on the unyu surface: step aside by the window's height towards the screen's
  // middle, or back.
  void Dodge();
  void MoveTo(int32_t left, int32_t top);
  // Full-window mode: the window covers the screen with 4 pixels to spare on each side.
  QRect FullWindowRectTwips();

 private:
  QSize screenSize() const;

  std::unique_ptr<PlacedWindow> noWindow_;
  PlacedWindow* window_;
  mdlSettings::WindowRecord ownRecord_;
  mdlSettings::WindowRecord* record_ = nullptr;
  WindowState state_;
};

}  // namespace mdlWindowPos
