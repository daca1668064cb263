#pragma once
// The labelled sprite sheet of the ghost under test: every cell carries its sprite number and
// the surfaces that resolve to it; the frame that follows the mouse, drag scrolling, and the
// surface test that asks a running ghost to show the surface under a right click.
#include <QFont>
#include <QImage>
#include <QLine>
#include <QSize>
#include <QString>

#include "shared/strict_checker.h"

namespace mdlSurfaceSheet {

constexpr int kViewMaxHeight = 384;  // six cell rows
constexpr int kScrollStep = 32;      // pixels per scroll value

struct SheetView {
  QImage Sheet;  // picData: the picture (or the empty grid) with its labels
  bool PictureLoaded = false;
  mdlChecker::SheetMeasure Measure;
  // picView and its scroll bar.
  int ViewWidth = 0;
  int ViewHeight = 0;
  bool ScrollEnabled = false;
  int ScrollMax = 0;
};

// The font the labels are drawn in.
QFont LabelFont();

// Loads the ghost's sheet (or makes the empty grid), labels it and measures it.
SheetView DrawSurfaceSheet(const mdlChecker::GhostUnderTest& ghost, const QFont& font = LabelFont());
// The view's size and scroll range for a sheet of this size.
void LayOut(SheetView& view);

// The four frame lines around the cell under (x, y) of the view: two vertical, two horizontal.
struct FrameLines {
  QLine line[4];
};
FrameLines FrameAt(int x, int y, int scrollValue, QSize sheet);

// The scroll value while dragging: upwards by one step for every 8 pixels the mouse moved up.
int DragScrollValue(int rememberedValue, int rememberedY, int y, int minimum, int maximum);

// The sprite under (x, y) of the view.
int SpriteAt(int x, int y, int scrollValue, int sheetWidth);

// The script that shows `surface` (-2: the sprite has none).
QString SurfaceTestScript(int surface);
inline const QString kSurfaceTestSender = QStringLiteral("Vemmick:サーフィステスト");

// Right click on sprite `sprite`: reads the FMO and sends the test script to the entry whose
// names are `ghostPair` ("sakura,unyu"), else to the first one. False when nothing was sent
// (sprite beyond the surfaces, no running ghost).
bool SurfaceTest(int sprite, const std::vector<int16_t>& surfaceOfSprite, const QString& ghostPair);

}  // namespace mdlSurfaceSheet
