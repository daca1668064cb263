/*
 * Tests the window placer against a fake window that works in twips and records every move,
 * resize, repaint and flag it is given. Each test mostly drops the window at a pixel position
 * through SetWindowPosition, which stores a shown place, a hidden place and a quadrant in the
 * WindowRecord. It then checks edge snapping, the hiding edge, resize anchoring, eased slides
 * paced by a manual clock, dodging and full-window mode. SetUp installs the clock and a fresh
 * default record before any call, and TearDown restores the global settings that ApplySettings
 * changed.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "pelorin/playback/window_position.h"
#include "pelorin/state/settings.h"
#include "platform/clock.h"
#include "platform/screen.h"

using mdlSettings::WindowRecord;
namespace wp = mdlWindowPos;

// Lets gtest print QPoint values as coordinates in failed expectations instead of as raw bytes.
static void PrintTo(const QPoint& p, std::ostream* os) { *os << "QPoint(" << p.x() << ", " << p.y() << ")"; }

namespace {

// A window of 312 x 154 pixels on a 1024 x 768 screen, all in twips, that records its moves.
struct FakeWindow : wp::PlacedWindow {
  // Every geometry value in the fake is in twips, so tests multiply pixel numbers by these factors
  // before comparing.
  int tx = platform::twipsPerPixelX(), ty = platform::twipsPerPixelY();
  QSize screenPx{1024, 768};
  QPoint pos;
  QSize size{312 * tx, 154 * ty};
  // Each MoveWindow appends here, so a test can count slide steps and read the last place the
  // window was sent.
  std::vector<QPoint> moves;
  std::vector<QRect> sized;
  int repaints = 0;
  int dragPauseCleared = 0;
  // Each ShowMoveBar1 and ShowLogo call appends its flag, keeping the off/on order for the slide
  // tests.
  std::vector<bool> moveBar1, logo;

  // The screen starts at the origin, so any negative coordinate lies off its top or left edge.
  QRect ScreenTwips() const override { return QRect(0, 0, screenPx.width() * tx, screenPx.height() * ty); }
  QSize WindowSizeTwips() const override { return size; }
  QPoint WindowPosTwips() const override { return pos; }
  void MoveWindow(int32_t l, int32_t t) override {
    pos = QPoint(l, t);
    moves.push_back(pos);
  }
  void MoveAndSize(int32_t l, int32_t t, int32_t w, int32_t hh) override {
    pos = QPoint(l, t);
    size = QSize(w, hh);
    sized.push_back(QRect(l, t, w, hh));
  }
  void Repaint() override { ++repaints; }
  void ShowMoveBar1(bool on) override { moveBar1.push_back(on); }
  void ShowLogo(bool on) override { logo.push_back(on); }
  void ClearDragPause() override { ++dragPauseCleared; }
  int sw() const { return screenPx.width() * tx; }
  int sh() const { return screenPx.height() * ty; }
  int ww() const { return size.width(); }
  int wh() const { return size.height(); }
};

class WindowPosTest : public ::testing::Test {
 protected:
  // The clock is installed first because slides pause on it. SlidAway is cleared so the drops that
  // follow place a visible window. Settings start with AnimeOnHide on and window mode off.
  void SetUp() override {
    platform::setClock(&clock);
    record = mdlSettings::WindowDefaults();
    placer.SetRecord(&record);
    placer.State().SlidAway = false;
    settings(true, false);
  }
  // Clears the clock pointer before the fixture's clock is destroyed, and resets the process-wide
  // settings so the next test starts from defaults.
  void TearDown() override {
    platform::setClock(nullptr);
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
  }
  static void settings(bool animeOnHide, bool windowMode) {
    // Starts from the defaults each time, so only the two given fields differ from them.
    mdlSettings::SettingsRecord s = mdlSettings::SettingsDefaults();
    s.AnimeOnHide = animeOnHide;
    s.WindowMode = windowMode;
    mdlSettings::ApplySettings(s);
  }
  // Drops the window at a pixel position, as a drag would end.
  void dropAtPx(int x, int y) {
    int32_t left = x * win.tx, top = y * win.ty;
    // Passed as variables because SetWindowPosition can write the stored place back into them, as
    // the off-screen test checks.
    placer.SetWindowPosition(left, top);
  }
  QPoint hidden() const { return QPoint(record.HideWinLeft, record.HideWinTop); }
  QPoint shown() const { return QPoint(record.WinLeft, record.WinTop); }

  platform::ManualClock clock;
  FakeWindow win;
  // Declared after win, so the fake already exists when the placer takes its address; the record
  // is attached later in SetUp.
  wp::WindowPlacer placer{&win};
  WindowRecord record;
  // Copied from win, which is declared earlier and so is already initialised.
  int tx = win.tx, ty = win.ty;
};

}  // namespace

TEST_F(WindowPosTest, SnapsTwoPixelsBeyondANearEdge) {
  // The largest x and y at which the whole window is still on screen: 1024 - 312 = 712 and 768 -
  // 154 = 614.
  const int maxX = 1024 - 312, maxY = 768 - 154;
  struct Case {
    int x, y, wantX, wantY;
  };
  // Up to 7 pixels from an edge, or past it, snaps to 2 pixels beyond it: x 5 and 7 give -2, while
  // 8 stays. Likewise 707 (maxX - 5) gives 714 (maxX + 2).
  const Case cases[] = {
      {5, 300, -2, 300},          {7, 300, -2, 300},          {8, 300, 8, 300},
      {-40, 300, -2, 300},        {300, 3, 300, -2},          {300, 8, 300, 8},
      {maxX - 5, 300, maxX + 2, 300}, {maxX - 8, 300, maxX - 8, 300}, {300, maxY - 7, 300, maxY + 2},
      {maxX + 60, maxY + 60, maxX + 2, maxY + 2}, {400, 300, 400, 300},
  };
  for (const Case& c : cases) {
    // Cleared on each pass so that back() is the move made by this drop.
    win.moves.clear();
    dropAtPx(c.x, c.y);
    EXPECT_EQ(shown(), QPoint(c.wantX * tx, c.wantY * ty)) << c.x << ", " << c.y;
    ASSERT_FALSE(win.moves.empty());
    EXPECT_EQ(win.moves.back(), shown());
  }
  // Each drop clears the drag pause exactly once.
  EXPECT_EQ(win.dragPauseCleared, static_cast<int>(std::size(cases)));
}

TEST_F(WindowPosTest, HidesToTheNearestEdgeLeavingAFourPixelStrip) {
  const int maxX = 1024 - 312, maxY = 768 - 154;
  enum Edge { kLeft, kTop, kRight, kBottom };
  struct Case {
    int x, y;
    Edge edge;
  };
  // A left or right edge within 20 pixels beats a nearer top or bottom, as {19, maxY-10} shows. A
  // left edge wins the tie at {10, 10}. Otherwise a top or bottom within 20 pixels decides, and
  // past that the screen half picks left or right.
  const Case cases[] = {
      {5, 300, kLeft},           // dropped near the left edge
      {10, 10, kLeft},           // within 20 pixels of the top and the left edge
      {300, 10, kTop},           {300, maxY - 10, kBottom},
      {maxX - 10, 10, kRight},   {maxX - 10, maxY - 10, kRight},
      {19, maxY - 10, kLeft},    {100, 300, kLeft},  // left half
      {600, 300, kRight},        // right half
      {300, 19, kTop},           {300, 20, kLeft},
  };
  for (const Case& c : cases) {
    dropAtPx(c.x, c.y);
    // The hidden place keeps the snapped shown place's other coordinate and pushes the window out
    // until 4 pixels remain.
    const QPoint at = shown();
    QPoint want;
    switch (c.edge) {
      case kLeft: want = QPoint(4 * tx - win.ww(), at.y()); break;
      case kTop: want = QPoint(at.x(), 4 * ty - win.wh()); break;
      case kRight: want = QPoint(win.sw() - 4 * tx, at.y()); break;
      case kBottom: want = QPoint(at.x(), win.sh() - 4 * ty); break;
    }
    EXPECT_EQ(hidden(), want) << c.x << ", " << c.y;
  }
}

TEST_F(WindowPosTest, PosAriaByScreenHalves) {
  struct Case {
    int x, y;
    int16_t want;
  };
  // Quadrants run 0 top left, 1 top right, 2 bottom left, 3 bottom right, judged by the window's
  // centre. At x 355 the centre is 355 + 156 = 511, which is left of 512. At x 356 it is 512,
  // which counts as right. The same happens at y 306 and 307 around 384.
  const Case cases[] = {{100, 100, 0}, {600, 100, 1}, {100, 400, 2}, {600, 400, 3}, {355, 306, 0}, {356, 306, 1}, {355, 307, 2}, {356, 307, 3}};
  for (const Case& c : cases) {
    dropAtPx(c.x, c.y);
    EXPECT_EQ(record.PosAria, c.want) << c.x << ", " << c.y;
  }
}

TEST_F(WindowPosTest, ResizeKeepsTheCornerOfPosAria) {
  const int dW = 40 * tx, dH = 30 * ty;
  struct Case {
    int16_t posAria;
    int dWinLeft, dWinTop, dHideLeft, dHideTop;
  };
  // For quadrant 0 the shown top left stays put, while the hidden place moves up and left by the
  // growth. Quadrant 3 mirrors this, and 1 and 2 mix the two. A value outside 0..3, such as 7,
  // moves nothing.
  const Case cases[] = {
      {0, 0, 0, -dW, -dH}, {1, -dW, 0, 0, -dH}, {2, 0, -dH, -dW, 0}, {3, -dW, -dH, 0, 0}, {7, 0, 0, 0, 0},
  };
  for (bool slid : {false, true}) {
    for (const Case& c : cases) {
      // Reset each pass because ResizeWindow grew the fake on the pass before.
      win.size = QSize(312 * tx, 154 * ty);
      record.WinLeft = 1000;
      record.WinTop = 2000;
      record.HideWinLeft = 3000;
      record.HideWinTop = 4000;
      record.PosAria = c.posAria;
      placer.State().SlidAway = slid;
      win.sized.clear();
      placer.ResizeWindow(win.ww() + dW, win.wh() + dH);
      EXPECT_EQ(record.WinLeft, 1000 + c.dWinLeft) << c.posAria;
      EXPECT_EQ(record.WinTop, 2000 + c.dWinTop) << c.posAria;
      EXPECT_EQ(record.HideWinLeft, 3000 + c.dHideLeft) << c.posAria;
      EXPECT_EQ(record.HideWinTop, 4000 + c.dHideTop) << c.posAria;
      ASSERT_EQ(win.sized.size(), 1u);
      // The single MoveAndSize goes to the hidden place when slid away and to the shown place
      // otherwise.
      const QPoint at = slid ? hidden() : shown();
      EXPECT_EQ(win.sized[0], QRect(at.x(), at.y(), (312 + 40) * tx, (154 + 30) * ty)) << c.posAria << " slid " << slid;
    }
  }
}

TEST_F(WindowPosTest, OuterSizeMakesTheInnerAreaFourPixelsLarger) {
  // A frame of 8 pixels across and 30 down around an inner area of 100 x 100.
  const QSize outer((100 + 8) * tx, (100 + 30) * ty);
  // The frame is outer minus inner, here 8 x 30 pixels. The result is the view plus 4 pixels plus
  // the frame, in twips: 308 + 4 + 8 = 320 pixels wide and 150 + 4 + 30 = 184 high.
  EXPECT_EQ(wp::OuterSizeForView(QSize(308, 150), QSize(100, 100), outer), QSize((312 + 8) * tx, (154 + 30) * ty));
}

TEST_F(WindowPosTest, SlideHidesInEightEasedSteps) {
  dropAtPx(300, 200);  // hides to the left edge
  const QPoint from = win.pos;
  const QPoint to = hidden();
  ASSERT_NE(from, to);
  win.moves.clear();
  win.repaints = 0;
  win.moveBar1.clear();
  win.logo.clear();
  placer.SlideWindow(false, true);
  ASSERT_EQ(win.moves.size(), 9u);
  // Fractions out of 32 that ease in and out: the squares 1, 4, 9, 16, then 32 minus 9, 4 and 1.
  // Eight steps are followed by a ninth move that repeats the target.
  const int steps[] = {1, 4, 9, 16, 23, 28, 31, 32};
  for (int i = 0; i < 8; ++i) {
    const QPoint want(from.x() + (to.x() - from.x()) * steps[i] / 32, from.y() + (to.y() - from.y()) * steps[i] / 32);
    // The way is a whole number of pixels in twips; a thirty-second of it may still round.
    EXPECT_NEAR(win.moves[i].x(), want.x(), 1) << "step " << i;
    EXPECT_NEAR(win.moves[i].y(), want.y(), 1) << "step " << i;
  }
  EXPECT_EQ(win.moves[7], to);
  EXPECT_EQ(win.moves[8], to);
  EXPECT_EQ(win.repaints, 9);
  // The manual clock sums the pauses the slide asked for, 40 in all. The move bar and logo are
  // turned off for the slide and on again after it.
  EXPECT_EQ(clock.paused, 40u);
  EXPECT_TRUE(placer.State().SlidAway);
  EXPECT_EQ(win.moveBar1, (std::vector<bool>{false, true}));
  EXPECT_EQ(win.logo, (std::vector<bool>{false, true}));

  // And back to the shown place.
  win.moves.clear();
  // Showing takes the same nine moves in reverse and lands exactly on the stored shown place.
  placer.SlideWindow(true, true);
  ASSERT_EQ(win.moves.size(), 9u);
  EXPECT_EQ(win.moves.back(), from);
  EXPECT_FALSE(placer.State().SlidAway);
}

TEST_F(WindowPosTest, SlideWithoutAnimation) {
  struct Case {
    const char* name;
    bool animate, animeOnHide, windowMode;
    bool atTarget;
  };
  // Each case makes one direct move to the hidden place with no pause. The causes are no animation
  // asked, AnimeOnHide off, the window already at the target, or window mode.
  const Case cases[] = {
      {"animate false", false, true, false, false},
      {"AnimeOnHide off", true, false, false, false},
      {"already there", true, true, false, true},
      {"window mode", false, true, true, false},
  };
  for (const Case& c : cases) {
    settings(c.animeOnHide, c.windowMode);
    placer.State().SlidAway = false;
    dropAtPx(300, 200);
    // Putting the fake at the hidden place leaves the slide no distance to travel.
    if (c.atTarget) win.pos = hidden();
    win.moves.clear();
    win.moveBar1.clear();
    clock.paused = 0;
    placer.SlideWindow(false, c.animate);
    EXPECT_EQ(win.moves, std::vector<QPoint>{hidden()}) << c.name;
    EXPECT_EQ(clock.paused, 0u) << c.name;
    // With a title bar of its own the window needs no stand-in bar.
    EXPECT_EQ(win.moveBar1.back(), !c.windowMode) << c.name;
  }
}

TEST_F(WindowPosTest, FullWindowSlidesWithoutAnimationLeavingACorner) {
  // The window is 8 pixels larger than the screen and sits 4 pixels off each edge.
  win.size = QSize((1024 + 8) * tx, (768 + 8) * ty);
  win.pos = QPoint(-4 * tx, -4 * ty);
  placer.State().FullWindowMode = true;
  EXPECT_EQ(placer.FullWindowRectTwips(), QRect(-4 * tx, -4 * ty, win.ww(), win.wh()));
  placer.SlideWindow(false, true);
  ASSERT_EQ(win.moves.size(), 1u);
  // 20 x 100 pixels of the window stay on screen at the top left.
  EXPECT_EQ(win.moves[0], QPoint(20 * tx - win.ww(), 100 * ty - win.wh()));
  EXPECT_EQ(win.moves[0].x() + win.ww(), 20 * tx);
  EXPECT_EQ(win.moves[0].y() + win.wh(), 100 * ty);
  EXPECT_EQ(clock.paused, 0u);
  EXPECT_EQ(win.moveBar1, (std::vector<bool>{false}));
  EXPECT_TRUE(placer.State().SlidAway);
  // Showing is also one move, straight back to the full-window rectangle.
  placer.SlideWindow(true, true);
  EXPECT_EQ(win.moves.back(), QPoint(-4 * tx, -4 * ty));
  EXPECT_EQ(win.moves.size(), 2u);
}

TEST_F(WindowPosTest, FullWindowModeStoresNoPosition) {
  dropAtPx(300, 200);
  const WindowRecord before = record;
  placer.State().FullWindowMode = true;
  win.moves.clear();
  int32_t left = 5 * tx, top = 5 * ty;
  // In full-window mode the call stores nothing, moves nothing and leaves the passed values as
  // they were.
  placer.SetWindowPosition(left, top);
  EXPECT_EQ(record, before);
  EXPECT_TRUE(win.moves.empty());
  EXPECT_EQ(left, 5 * tx);
}

TEST_F(WindowPosTest, DodgeStepsTowardsTheMiddleAndBack) {
  struct Case {
    int y;
    int sign;
  };
  // Centre above the middle: down; below: up.
  const Case cases[] = {{100, 1}, {300, 1}, {400, -1}, {600, -1}};
  for (const Case& c : cases) {
    placer.State().SlidAway = false;
    dropAtPx(400, c.y);
    const QPoint at = shown();
    win.moves.clear();
    placer.Dodge();
    EXPECT_EQ(placer.State().DodgeOffset, c.sign * win.wh()) << c.y;
    // A dodge moves with the same nine-move eased slide, and a second Dodge undoes it and zeroes
    // the offset.
    EXPECT_EQ(win.moves.size(), 9u) << c.y;
    EXPECT_EQ(win.pos, at + QPoint(0, c.sign * win.wh())) << c.y;
    EXPECT_FALSE(placer.State().SlidAway);
    placer.Dodge();
    EXPECT_EQ(placer.State().DodgeOffset, 0);
    EXPECT_EQ(win.pos, at) << c.y;
  }
}

TEST_F(WindowPosTest, SlidAwayWindowComesBackAtTheDodgePlaceWhenShown) {
  dropAtPx(400, 100);
  placer.SlideWindow(false, false);
  ASSERT_TRUE(placer.State().SlidAway);
  const QPoint away = win.pos;
  placer.Dodge();
  // It stays out of sight; the offset waits for the next time it is shown.
  EXPECT_TRUE(placer.State().SlidAway);
  EXPECT_EQ(win.pos, away);
  EXPECT_EQ(placer.State().DodgeOffset, win.wh());
  placer.SlideWindow(true, true);
  EXPECT_EQ(win.pos, shown() + QPoint(0, win.wh()));
  // A new position forgets the offset.
  dropAtPx(400, 100);
  EXPECT_EQ(placer.State().DodgeOffset, 0);

  // In full-window mode Dodge neither moves the window nor sets an offset.
  placer.State().FullWindowMode = true;
  win.moves.clear();
  placer.Dodge();
  EXPECT_TRUE(win.moves.empty());
  EXPECT_EQ(placer.State().DodgeOffset, 0);
}

TEST_F(WindowPosTest, OffScreenRequestWhileSlidAwayKeepsTheStoredPlace) {
  dropAtPx(400, 300);
  const QPoint kept = shown();
  placer.SlideWindow(false, false);
  struct Case {
    int32_t left, top;
    QPoint want;
  };
  // Only the axis that lies off screen keeps its stored value: 668 is past maxY 614. The cases
  // share the record, so the third case keeps the 500 stored by the second, because both of its
  // axes are off screen.
  const Case cases[] = {
      {-5000, 300 * ty, QPoint(kept.x(), 300 * ty)},
      {500 * tx, (768 - 100) * ty, QPoint(500 * tx, kept.y())},
      {2000 * tx, -1, QPoint(500 * tx, kept.y())},
  };
  for (const Case& c : cases) {
    win.moves.clear();
    clock.paused = 0;
    int32_t left = c.left, top = c.top;
    placer.SetWindowPosition(left, top);
    EXPECT_EQ(shown(), c.want) << c.left << ", " << c.top;
    // The accepted place is written back through the references.
    EXPECT_EQ(QPoint(left, top), c.want);
    // Straight to the hidden place: no showing, no slide.
    EXPECT_EQ(win.moves, std::vector<QPoint>{hidden()});
    EXPECT_EQ(clock.paused, 0u);
    EXPECT_TRUE(placer.State().SlidAway);
  }
}

TEST_F(WindowPosTest, DesignChangeWhileSlidAwayShowsThenSlidesBack) {
  dropAtPx(400, 300);
  placer.SlideWindow(false, false);
  // The new design made the window larger.
  placer.ResizeWindow(win.ww() + 40 * tx, win.wh() + 20 * ty);
  win.moves.clear();
  clock.paused = 0;

  // What every design menu does after its change.
  int32_t left = record.WinLeft, top = record.WinTop;
  placer.SetWindowPosition(left, top);
  // The window first goes to the hidden place for its new size, then jumps to the shown place,
  // then takes the nine-move slide back: eleven moves in all.
  ASSERT_EQ(win.moves.size(), 2u + 9u);
  EXPECT_EQ(win.moves[0], hidden());
  EXPECT_EQ(win.moves[1], shown());
  EXPECT_EQ(win.moves.back(), hidden());
  EXPECT_EQ(clock.paused, 40u);
  EXPECT_TRUE(placer.State().SlidAway);

  // The preset menu does it a second time.
  win.moves.clear();
  // The pause count is not reset here, so the second slide brings the total to 80.
  placer.MoveTo(record.WinLeft, record.WinTop);
  placer.SlideWindow(false, true);
  EXPECT_EQ(win.moves.size(), 1u + 9u);
  EXPECT_EQ(win.moves.front(), shown());
  EXPECT_EQ(win.moves.back(), hidden());
  EXPECT_EQ(clock.paused, 80u);
}

TEST_F(WindowPosTest, StartUpOnScreenShowsAndSlidesAway) {
  // After ResetState the window counts as slid away, with no offset and full-window mode off.
  placer.ResetState();
  EXPECT_TRUE(placer.State().SlidAway);
  EXPECT_EQ(placer.State().DodgeOffset, 0);
  EXPECT_FALSE(placer.State().FullWindowMode);
  record.WinLeft = 500 * tx;
  record.WinTop = 100 * ty;
  int32_t left = record.WinLeft, top = record.WinTop;
  placer.SetWindowPosition(left, top);
  // An on-screen stored place is shown first, as the second move, before the window slides away
  // again.
  EXPECT_EQ(win.moves[1], QPoint(500 * tx, 100 * ty));
  EXPECT_EQ(win.pos, hidden());
  EXPECT_TRUE(placer.State().SlidAway);

  // The default place (one pixel off the top left) is off screen: the window just stays hidden.
  mdlSettings::WindowRecord fresh = mdlSettings::WindowDefaults();
  record = fresh;
  win.moves.clear();
  left = record.WinLeft;
  top = record.WinTop;
  placer.SetWindowPosition(left, top);
  // The default place snaps to two pixels past the top and left edges, and the only move goes to
  // the hidden place.
  EXPECT_EQ(shown(), QPoint(-2 * tx, -2 * ty));
  EXPECT_EQ(win.moves, std::vector<QPoint>{hidden()});
}

TEST_F(WindowPosTest, WorksWithoutAWindow) {
  // A default-built placer has no window and no record, and each call must return without touching
  // either.
  wp::WindowPlacer bare;
  int32_t left = 100, top = 100;
  bare.SetWindowPosition(left, top);
  bare.SlideWindow(true, true);
  bare.Dodge();
  bare.ResizeWindow(1000, 1000);
  SUCCEED();
}
