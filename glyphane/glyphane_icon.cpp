/*
 * Paints the program mark with QPainter in a 48-unit square and hands that one paint function to
 * the shared programIcon helpers, which turn it into a sized image or a window icon.
 */
#include "glyphane_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "shared/paint_kit.h"

using paintKit::fillPath;
using paintKit::strokeLine;
using paintKit::strokePath;

namespace {

void paintMark(QPainter& p, double px) {
  // Everything is drawn in a 48 x 48 square.
  const double line = std::max(1.4, 1.0 / px);

  // The sheet of paper with the character grid.
  QPainterPath sheet;
  sheet.addRoundedRect(QRectF(3, 3, 42, 42), 7, 7);
  QLinearGradient paper(0, 3, 0, 45);
  paper.setColorAt(0, QColor(255, 253, 246));
  paper.setColorAt(1, QColor(236, 230, 214));
  fillPath(p, sheet, paper, QColor(70, 82, 110), line);
  // The grid is drawn only when px is at least 0.5, clipped to the sheet: columns at x = 10, 19,
  // 28, 37 and rows at y = 10, 18, 26, since each loop stops before 45 and 34.
  if (px >= 0.5) {
    p.save();
    p.setClipPath(sheet);
    for (double x = 10; x < 45; x += 9) strokeLine(p, {x, 4}, {x, 34}, QColor(170, 190, 220), 0.8);
    for (double y = 10; y < 34; y += 8) strokeLine(p, {4, y}, {44, y}, QColor(170, 190, 220), 0.8);
    p.restore();
  }

  // A broad-nibbed "A": the letter the font tool is about.
  QPainterPath a;
  a.moveTo(11, 31);
  a.lineTo(21, 7);
  a.lineTo(27, 7);
  a.lineTo(37, 31);
  a.lineTo(31.5, 31);
  a.lineTo(29.3, 25.5);
  a.lineTo(18.7, 25.5);
  a.lineTo(16.5, 31);
  a.closeSubpath();
  QPainterPath hole;
  hole.moveTo(20.4, 21);
  hole.lineTo(27.6, 21);
  hole.lineTo(24, 12);
  hole.closeSubpath();
  // Subtracting the triangle opens the letter's counter so the paper shows through.
  a = a.subtracted(hole);
  QLinearGradient ink(0, 7, 0, 31);
  ink.setColorAt(0, QColor(196, 60, 96));
  ink.setColorAt(1, QColor(128, 30, 70));
  // The outline is at least 0.8 units; below px = 0.875 the 0.7 / px term wins, e.g. px = 0.5
  // gives 1.4.
  fillPath(p, a, ink, QColor(90, 20, 50), std::max(0.8, 0.7 / px));

  // The slider under it.
  strokeLine(p, {10, 39}, {38, 39}, QColor(70, 82, 110), 2.2);
  QPainterPath knob;
  knob.addRoundedRect(QRectF(25, 35.5, 6, 7), 1.5, 1.5);
  fillPath(p, knob, QColor(250, 196, 70), QColor(70, 82, 110), std::max(0.8, 0.8 / px));
}

}  // namespace

programIcon::Mark GlyphaneIconMark() { return {48, paintMark}; }

QImage GlyphaneIconImage(int size) { return programIcon::image(GlyphaneIconMark(), size); }

QIcon GlyphaneIcon() {
  return programIcon::icon(GlyphaneIconMark());
}
