/*
 * Turns a window record into a design, and a design plus a font into pixel rectangles for every
 * picture of the main window. BuildNormalDesign and BuildActiveDesign choose the design, and
 * ApplyDesign turns it into a DesignLayout. ApplyDesign either builds a framed layout in multiples
 * of a margin taken from the font, or hands over to fullWindowLayout, which fits everything to the
 * screen and computes its own font. ApplyColours picks the OS-derived or fixed colours and stores
 * them in the file-level g_palette that CurrentPalette returns. Until ApplyColours first runs,
 * that global holds the fixed palette.
 */
#include "design.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace mdlDesign {
namespace {

// Returns the id-th value when id is inside the list, otherwise the last one. Both negative ids
// and ids past the end fall back to the last value, e.g. pick(7, {1, 2, 3, 4, 6}) gives 6.
int16_t pick(int16_t id, std::initializer_list<int16_t> values) {
  if (id >= 0 && static_cast<size_t>(id) < values.size()) return values.begin()[id];
  return values.end()[-1];
}

// Half pixels (odd margins) go to the even neighbour, as every rounding of the layout does.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Exclusive edges: QRect::right() and bottom() would be one pixel less (x + width - 1), and every
// placement below depends on this.
int right(const QRect& r) { return r.x() + r.width(); }
int bottom(const QRect& r) { return r.y() + r.height(); }

// Colours come from the active colour group of the application palette.
QColor systemColour(QPalette::ColorRole role) { return QApplication::palette().color(QPalette::Active, role); }

// A clamp that also keeps a value the 16-bit design fields can hold.
int16_t clamp16(long v, long lo) { return static_cast<int16_t>(std::clamp<long>(v, lo, 32767)); }

// Fixed colours used when OS colours are off, or when there is no QApplication to read a palette
// from.
Palette fixedPalette() {
  Palette p;
  p.windowBack = QColor(204, 204, 204);
  p.windowText = QColor(0, 0, 128);
  p.picBack = QColor(168, 168, 168);
  p.viewBack = QColor(204, 204, 204);
  p.balloonBack = QColor(255, 255, 255);
  p.FrameColor = QColor(0, 15, 0);
  p.SideTextColor[0] = QColor(32, 15, 15);
  p.SideTextColor[1] = QColor(15, 15, 32);
  p.HighlightColor = QColor(210, 32, 32);
  p.moveBar = QColor(0, 0, 168);
  p.border[0] = QColor(245, 245, 245);
  p.border[1] = QColor(0, 0, 0);
  p.border[2] = QColor(210, 210, 210);
  p.border[3] = QColor(128, 128, 128);
  return p;
}

// Initialised at static start-up, so CurrentPalette has the fixed colours before ApplyColours is
// first called.
Palette g_palette = fixedPalette();

void fullWindowLayout(DesignLayout& L, const mdlFont::FontRecord& f, const mdlSettings::WindowRecord& w,
                      int footerWidth, QSize screenPx) {
  WindowDesign d = BuildActiveDesign(w);
  mdlFont::FontRecord font = f;
  L.windowTitle.clear();
  // The window extends 4 pixels past every screen edge; innerSize takes that enlarged size.
  L.windowRectFull = QRect(-4, -4, screenPx.width() + 8, screenPx.height() + 8);
  L.innerSize = L.windowRectFull.size();
  L.windowBackColor = systemColour(QPalette::Dark);
  L.picBackColor = QColor(68, 68, 68);

  const int fm = kFullWindowMargin;
  d.FrameMargin = fm;
  L.picView = QRect(20, 20, L.innerSize.width() - 40, L.innerSize.height() - 40);
  L.picBack = L.picView;
  const int W = L.picView.width(), H = L.picView.height();

  L.ShapeView = QRect(16, 16, W - 32, H - 32);
  // With the fixed margin of 16 this is 4 pixels.
  L.ShapeBorderWidth = fm / 5 + 1;

  L.lblHeaderTop = 24;
  L.lblHeaderHeight = 48;
  L.lblHeaderLeft = 36;
  L.labelFontSize = kLabelFontSizeFull;
  // QRect from two points is inclusive, so each bar is 2 pixels high (rows 71-72 here, and H-72 to
  // H-71 above the footer).
  L.blackBars.push_back(QRect(QPoint(36, 71), QPoint(W - 36, 72)));
  L.lblFooterHeight = 48;
  L.lblFooterTop = H - 64;
  L.lblFooterRightMargin = 36;
  // Footer left comes from the width passed in, so its right edge stays 36 pixels inside picView.
  L.lblFooterLeft = W - 36 - footerWidth;
  L.blackBars.push_back(QRect(QPoint(36, H - 72), QPoint(W - 36, H - 71)));

  // Band width: 48 pixels of margin on each side of picView.
  const int wu = W - 96;
  int top[2], height[2];
  top[0] = 85;
  // The upper band gets two thirds of the height left after 180 pixels of fixed spacing; the lower
  // band takes the rest, less a 10-pixel gap and 85 pixels at the bottom.
  height[0] = static_cast<int>(std::floor((H - 180) / 3.0 * 2));
  top[1] = top[0] + height[0] + 10;
  height[1] = H - 85 - top[1];
  for (int i = 0; i < 2; ++i) {
    // Frames are inclusive rectangles; each fill sits 2 pixels inside its frame.
    L.bandFrames.push_back(QRect(QPoint(48, top[i]), QPoint(48 + wu - 1, top[i] + height[i] - 1)));
    L.bandFills.push_back(QRect(QPoint(50, top[i] + 2), QPoint(48 + wu - 3, top[i] + height[i] - 3)));
  }

  // On a screen too small for the bands the figures would turn zero or negative (and the half
  // lines divide by the cell height): they stop at one.
  d.SurfaceScale = clamp16(static_cast<long>(std::floor((height[1] - 32) / 24.0)), 1);
  // Width left for balloons after the surface (24 x scale + 2) and 32 pixels of spacing.
  const int wb = wu - (d.SurfaceScale * 24 + 2) - 32;
  d.BalloonCols[0] = d.BalloonCols[1] = 40;
  // BalloonSize is (40 + 1) x Width + FrameMargin (16) + 4, that is 41 x Width + 20, so this cell
  // width lets a 40-column balloon fill wb.
  const double cell = (wb - 20) / 41.0;
  font.Width = clamp16(roundEven(cell), 1);
  font.Height = clamp16(roundEven(cell + 1), 1);
  // Lines that fit in each band after its border, minus 4, with a floor of 1.
  d.BalloonHalfLines[0] = clamp16(roundEven(double(height[0] - 4) / font.Height - 4), 1);
  d.BalloonHalfLines[1] = clamp16(roundEven(double(height[1] - 16) / font.Height - 4), 1);
  // Font size is about 1.6 x (Width - 1), e.g. Width 37 gives 58, and 57 for the narrow size.
  font.Size = clamp16(static_cast<long>(std::floor((font.Width - 1) * 1.6)) + 1, 1);
  font.NarrowSize = clamp16(static_cast<long>(std::floor((font.Width - 1) * 1.6)), 1);

  // Both balloons use balloon 0's width for x, so their left edges line up inside the wb area at
  // the right of the band.
  const int balW0 = BalloonSize(0, d, font).width();
  for (int i = 0; i < 2; ++i) {
    const QSize suf = SurfaceSize(i, d.SurfaceScale);
    const QSize bal = BalloonSize(i, d, font);
    // Surfaces sit at x 64, centred vertically in their band; the half is floored.
    L.picSuf[i] = QRect(QPoint(64, top[i] + static_cast<int>(std::floor((height[i] - suf.height()) / 2.0))), suf);
    const int x = 48 + wu - balW0 - static_cast<int>(std::floor((wb - balW0) / 2.0));
    L.picBal[i] = QRect(QPoint(x, top[i] + static_cast<int>(std::floor((height[i] - bal.height()) / 2.0))), bal);
  }
  // Full-window mode has no balloon border and no move bars.
  L.balloonBorder = false;
  L.picMovebar0 = QRect();
  L.picMovebar1 = QRect();
  L.picMovebar1Shown = false;
  L.moveBarIsGrip = false;
  L.logoOffset = QPoint(36, 36);
  L.design = d;
  L.font = font;
}

}  // namespace

// Value lists indexed by menu id, e.g. BalloonColsFor(2) is 48 and BalloonColsFor(9) is 60.
int16_t BalloonColsFor(int16_t id) { return pick(id, {24, 36, 48, 60}); }
int16_t SakuraHalfLinesFor(int16_t id) { return pick(id, {6, 8, 9, 10, 12, 16, 20, 30}); }
int16_t UnyuHalfLinesFor(int16_t id) { return pick(id, {4, 6, 7, 8, 10}); }
int16_t SurfaceScaleFor(int16_t id) { return pick(id, {1, 2, 3, 4, 6}); }

WindowDesign BuildNormalDesign(const mdlSettings::WindowRecord& w) {
  WindowDesign d;
  int16_t cols = 36;
  switch (w.PresetID) {
    case 0:
      cols = BalloonColsFor(w.BalloonColsID);
      d.BalloonHalfLines[0] = SakuraHalfLinesFor(w.BalloonRowsSakuraID);
      d.BalloonHalfLines[1] = UnyuHalfLinesFor(w.BalloonRowsUnyuID);
      d.WideLayout = w.WideMode;
      d.SurfaceScale = SurfaceScaleFor(w.SufScaleID);
      d.MoveBarShown = w.ShowMoveBar;
      break;
    case 2:
      cols = 48;
      break;
    case 3:
      d.WideLayout = true;
      break;
    case 4:
      cols = 48;
      d.WideLayout = true;
      break;
    case 5:
      cols = 48;
      d.BalloonHalfLines[0] = 20;
      d.BalloonHalfLines[1] = 10;
      break;
    default:
      break;
  }
  d.BalloonCols[0] = d.BalloonCols[1] = cols;
  return d;
}

// Whatever the preset, the active design has 48 columns and 20 and 10 half lines. Preset 0 keeps
// its wide, scale and move-bar choices; otherwise only presets 3 and 4 are wide.
WindowDesign BuildActiveDesign(const mdlSettings::WindowRecord& w) {
  WindowDesign d;
  d.BalloonCols[0] = d.BalloonCols[1] = 48;
  d.BalloonHalfLines[0] = 20;
  d.BalloonHalfLines[1] = 10;
  if (w.PresetID == 0) {
    d.WideLayout = w.WideMode;
    d.SurfaceScale = SurfaceScaleFor(w.SufScaleID);
    d.MoveBarShown = w.ShowMoveBar;
  } else {
    d.WideLayout = w.PresetID == 3 || w.PresetID == 4;
  }
  return d;
}

// Side 0 is 24 x 32 per scale step, side 1 is 24 x 24, each plus a 2-pixel border; scale 2 gives
// 50 x 66 and 50 x 50.
QSize SurfaceSize(int side, int16_t scale) {
  return QSize(scale * 24 + 2, (side == 0 ? scale * 32 : scale * 24) + 2);
}

// Any side other than 0 reads side 1's values. E.g. 36 columns, Width 6 and FrameMargin 7 give 37
// x 6 + 11 = 233 pixels.
QSize BalloonSize(int side, const WindowDesign& d, const mdlFont::FontRecord& f) {
  const int s = side == 0 ? 0 : 1;
  return QSize((d.BalloonCols[s] + 1) * f.Width + d.FrameMargin + 4, d.BalloonHalfLines[s] * f.Height + 4);
}

DesignLayout ApplyDesign(const WindowDesign& design, const mdlFont::FontRecord& f, bool fullWindowMode,
                         bool windowMode, const mdlSettings::WindowRecord& w, int footerWidth, QSize screenPx) {
  DesignLayout L;
  L.font = f;
  if (fullWindowMode) {
    fullWindowLayout(L, f, w, footerWidth, screenPx);
    return L;
  }

  WindowDesign d = design;
  // Every spacing below is a multiple of this margin; Width 6 and Height 12 give (6 + 12) / 2 - 2
  // = 7.
  const int fm = (f.Width + f.Height) / 2 - 2;
  d.FrameMargin = static_cast<int16_t>(fm);
  L.design = d;

  const QSize suf0 = SurfaceSize(0, d.SurfaceScale), suf1 = SurfaceSize(1, d.SurfaceScale);
  const QSize bal0 = BalloonSize(0, d, f), bal1 = BalloonSize(1, d, f);
  L.balloonBorder = true;

  L.picSuf[0] = QRect(QPoint(3 * fm, 3 * fm), suf0);
  // With the move bar, balloon 0 moves down by one line height plus 2 and the bar sits above it.
  // Without it, the bar becomes a small square grip near the top-left and the header label moves
  // right to clear it.
  if (d.MoveBarShown) {
    L.picBal[0] = QRect(QPoint(suf0.width() + 4 * fm, 3 * fm + f.Height + 2), bal0);
    L.picMovebar0 = QRect(L.picBal[0].x(), 3 * fm, bal0.width(), f.Height);
    L.moveBarIsGrip = false;
    L.lblHeaderLeft = 2 * fm;
  } else {
    L.picBal[0] = QRect(QPoint(suf0.width() + 4 * fm, 3 * fm), bal0);
    L.picMovebar0 = QRect(3 * fm + 2, roundEven(fm * 0.5 + 1), 2 * fm - 2, 2 * fm - 2);
    L.moveBarIsGrip = true;
    L.lblHeaderLeft = 5 * fm;
  }

  // Narrow layout stacks side 1 under side 0; wide layout puts surface 1 and balloon 1 to the
  // right of balloon 0 on the same row.
  if (!d.WideLayout) {
    L.picSuf[1] = QRect(QPoint(L.picSuf[0].x(), bottom(L.picSuf[0]) + fm), suf1);
    L.picBal[1] = QRect(QPoint(L.picBal[0].x(), bottom(L.picBal[0]) + fm), bal1);
  } else {
    L.picSuf[1] = QRect(QPoint(right(L.picBal[0]) + fm, L.picBal[0].y()), suf1);
    L.picBal[1] = QRect(QPoint(right(L.picSuf[1]) + fm, L.picSuf[1].y()), bal1);
  }

  // X and Y are the exclusive right and bottom extents of all four pictures.
  const int X = std::max(right(L.picBal[0]), right(L.picBal[1]));
  const int Y = std::max({bottom(L.picSuf[0]), bottom(L.picBal[0]), bottom(L.picSuf[1]), bottom(L.picBal[1])});

  if (!d.WideLayout) {
    // In the narrow layout both side-1 pictures are bottom-aligned to Y, the surface one pixel
    // higher than the balloon.
    L.picBal[1].moveTop(Y - bal1.height());
    L.picSuf[1].moveTop(Y - suf1.height() - 1);
  }
  // The move bar stretches from its left edge to the rightmost picture.
  if (d.MoveBarShown) L.picMovebar0.setWidth(X - L.picMovebar0.x());

  // picView adds a 3 x fm margin right and below the pictures and sits 2 pixels inside the window.
  L.picView = QRect(2, 2, X + 3 * fm, Y + 3 * fm);
  const int W = L.picView.width(), H = L.picView.height();

  L.ShapeView = QRect(fm, roundEven(fm * 1.5), W - 2 * fm - 1, H - 3 * fm);
  L.ShapeBorderWidth = fm / 5 + 1;

  L.lblHeaderTop = 0;
  L.lblHeaderHeight = 3 * fm;
  L.lblFooterHeight = 3 * fm;
  L.lblFooterTop = H - 3 * fm;
  L.lblFooterRightMargin = 2 * fm;
  L.lblFooterLeft = W - 2 * fm - footerWidth;
  L.labelFontSize = f.Size;

  const int b = bottom(L.picBal[1]);
  // The name plate appears only when more than 20 pixels separate balloon 1's bottom from the
  // footer. It is placed 65 pixels left of that balloon's centre and 10 pixels above the middle of
  // the gap.
  if (L.lblFooterTop - 20 > b) {
    L.namePlate = true;
    L.namePlatePos = QPoint(L.picBal[1].width() / 2 + L.picBal[1].x() - 65, roundEven((L.lblFooterTop - b) / 2.0 + b - 10));
  }

  // In window mode the window has a title and picBack starts 3 pixels down. Otherwise the top 10
  // rows of picView are kept for picMovebar1, which is then shown.
  if (windowMode) {
    L.windowTitle = QStringLiteral("Pelorin");
    L.picBack = QRect(L.picView.x() + 4, L.picView.y() + 3, W - 8, H - 6);
    L.picMovebar1Shown = false;
  } else {
    L.windowTitle.clear();
    L.picBack = QRect(L.picView.x() + 4, L.picView.y() + 12, W - 8, H - 14);
    L.picMovebar1Shown = true;
  }
  L.picMovebar1 = QRect(L.picView.x(), L.picView.y(), W, 10);

  // The inner size is picView plus its 2-pixel offset on each side.
  L.innerSize = QSize(W + 4, H + 4);
  L.windowBackColor = systemColour(QPalette::Button);
  L.picBackColor = systemColour(QPalette::Mid);
  L.logoOffset = QPoint(4, 8);
  return L;
}

// Measured from the inner area's bottom-right corner, e.g. inner 400 x 300, logo 64 x 32 and
// offset (4, 8) give (332, 260).
QPoint LogoPosition(QSize inner, QSize logo, QPoint offset) {
  return QPoint(inner.width() - logo.width() - offset.x(), inner.height() - logo.height() - offset.y());
}

bool LogoDrawn(QPoint logoPos) { return logoPos.y() > 10; }

Palette ApplyColours(bool useOSColor) {
  Palette p;
  // qobject_cast fails when there is no application object or it is not a QApplication; the fixed
  // palette is used then.
  if (useOSColor && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    p.windowBack = systemColour(QPalette::Button);
    p.windowText = systemColour(QPalette::WindowText);
    // No application-workspace role: the mid tone stands where that grey stood.
    p.picBack = systemColour(QPalette::Mid);
    p.viewBack = systemColour(QPalette::Button);
    p.balloonBack = systemColour(QPalette::Base);
    p.FrameColor = systemColour(QPalette::WindowText);
    p.SideTextColor[0] = p.SideTextColor[1] = systemColour(QPalette::WindowText);
    p.HighlightColor = systemColour(QPalette::Highlight);
    // The active caption colour: the selection colour is the nearest role.
    p.moveBar = systemColour(QPalette::Highlight);
    p.border[0] = systemColour(QPalette::Light);
    p.border[1] = systemColour(QPalette::Shadow);
    p.border[2] = systemColour(QPalette::Button);
    p.border[3] = systemColour(QPalette::Dark);
  } else {
    p = fixedPalette();
  }
  // Whichever palette was chosen becomes the current one for later CurrentPalette calls.
  g_palette = p;
  return p;
}

const Palette& CurrentPalette() { return g_palette; }

void DrawWindowBorder(QImage& img, const Palette& p) {
  img.fill(p.windowBack);
  // Rings are one picture pixel wide, whatever the buffer's device pixels per picture pixel.
  const QSize size = img.deviceIndependentSize().toSize();
  const int w = size.width(), h = size.height();
  // An empty image is only filled; no rings are drawn.
  if (w <= 0 || h <= 0) return;
  QPainter painter(&img);
  // Ring k: top and left in the raised colour, right and bottom (corners included) in the sunk.
  for (int k = 0; k < 2; ++k) {
    const int l = k, t = k, r = w - 1 - k, b = h - 1 - k;
    // Stops when the image is too small for this ring, e.g. 1 pixel wide gives r = -1 < l = 1 for
    // ring 1.
    if (r < l || b < t) break;
    // Ring 0 uses light and dark, ring 1 face and shadow.
    const QColor& up = p.border[k == 0 ? 0 : 2];
    const QColor& down = p.border[k == 0 ? 1 : 3];
    // The top and left edges stop one pixel short of the far corners, which the sunk edges then
    // cover. The ternaries keep each rectangle from turning inside out when the ring is one pixel
    // wide.
    painter.fillRect(QRect(QPoint(l, t), QPoint(r - 1 < l ? l : r - 1, t)), up);
    painter.fillRect(QRect(QPoint(l, t), QPoint(l, b - 1 < t ? t : b - 1)), up);
    painter.fillRect(QRect(QPoint(r, t), QPoint(r, b)), down);
    painter.fillRect(QRect(QPoint(l, b), QPoint(r, b)), down);
  }
}

}  // namespace mdlDesign
