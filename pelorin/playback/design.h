#pragma once
// The window design: which design a window record asks for, where every picture of the main
// window goes for a design and font, the two palettes and the window's own raised border.
// Everything here is computed without a window; the main window applies the results.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

#include "pelorin/state/font_choice.h"
#include "pelorin/state/settings.h"

namespace mdlDesign {

struct WindowDesign {
  bool WideLayout = false;
  int16_t BalloonCols[2] = {36, 36};
  int16_t BalloonHalfLines[2] = {8, 7};
  int16_t SurfaceScale = 2;
  int16_t FrameMargin = 0;
  bool MoveBarShown = true;

  bool operator==(const WindowDesign&) const = default;
};

WindowDesign BuildNormalDesign(const mdlSettings::WindowRecord& w);
WindowDesign BuildActiveDesign(const mdlSettings::WindowRecord& w);

// The value lists behind the "オリジナル" menus; an index outside a list takes its last value.
int16_t BalloonColsFor(int16_t balloonColsId);
int16_t SakuraHalfLinesFor(int16_t balloonRowsSakuraId);
int16_t UnyuHalfLinesFor(int16_t balloonRowsUnyuId);
int16_t SurfaceScaleFor(int16_t sufScaleId);

// Where the main window's pictures go, in pixels of the window's inner area (relative to picView
// for the controls that live inside it).
struct DesignLayout {
  WindowDesign design;              // FrameMargin filled in; in full-window mode the computed one
  mdlFont::FontRecord font;         // in full-window mode with the computed width/height/sizes
  QRect picView, picBack, picSuf[2], picBal[2], picMovebar0, picMovebar1;
  bool balloonBorder = true;
  bool picMovebar1Shown = false;
  bool moveBarIsGrip = false;
  int lblHeaderLeft = 0, lblHeaderTop = 0, lblHeaderHeight = 0;
  // The footer keeps its right margin as its text (and so its width) changes:
  // left = W(picView) - lblFooterRightMargin - W(label).
  int lblFooterTop = 0, lblFooterHeight = 0, lblFooterRightMargin = 0;
  int lblFooterLeft = 0;            // for the footer width given to ApplyDesign
  int labelFontSize = 9;
  QRect ShapeView;
  int ShapeBorderWidth = 1;
  QString windowTitle;              // "Pelorin" or empty
  bool namePlate = false;
  QPoint namePlatePos;              // "- Pelorin -" at font size 12, printed into picView
  QSize innerSize;                  // the window's inner size
  QRect windowRectFull;             // full-window mode: the window's rect (-4, -4, screen + 8)
  std::vector<QRect> blackBars, bandFrames, bandFills;  // full-window mode, drawn into picView
  QPoint logoOffset;                // the (dx, dy) of PlaceLogo
  // Background of the window and of picBack as the layout sets them (the palette may follow).
  QColor windowBackColor, picBackColor;
};

inline constexpr int kFullWindowMargin = 16;
inline constexpr int kLabelFontSizeFull = 32;

// footerWidth: the current pixel width of lblFooter; screenPx: the screen size in pixels (used
// in full-window mode only).
DesignLayout ApplyDesign(const WindowDesign& d, const mdlFont::FontRecord& f, bool fullWindowMode,
                         bool windowMode, const mdlSettings::WindowRecord& w, int footerWidth,
                         QSize screenPx);

// The surface and balloon sizes of a design (outer sizes, balloon border included).
QSize SurfaceSize(int side, int16_t surfaceScale);
QSize BalloonSize(int side, const WindowDesign& d, const mdlFont::FontRecord& f);

// Top-left corner of the logo picture for PlaceLogo(dx, dy); it is drawn only when that top is
// greater than 10 (LogoDrawn).
QPoint LogoPosition(QSize innerSize, QSize logoSize, QPoint offset);
bool LogoDrawn(QPoint logoPos);

struct Palette {
  QColor windowBack, windowText, picBack, viewBack, balloonBack, FrameColor, SideTextColor[2],
      HighlightColor, moveBar;
  QColor border[4];  // light, dark, face, shadow
};

// The palette for UseOSColor; with it on, the colours come from the application palette. The
// result is also kept as the current palette for the balloon writer.
Palette ApplyColours(bool useOSColor);
const Palette& CurrentPalette();

// Clears the window's drawing to the window background and draws the two raised rings along
// its inner edge.
void DrawWindowBorder(QImage& windowDrawing, const Palette& p);

}  // namespace mdlDesign
