/*
 * Draws Tablino's program mark with QPainter on a 48-unit grid and hands it to the shared program
 * icon code as a Mark, from which the sized image and the window icon are made. paintMark gets the
 * painter and a scale value `px`. It uses `px` to keep lines thick enough and to leave out small
 * details below 0.5. The page with its shadow comes first, then the header bar, then two rows of
 * three cells, the first holding a face.
 */
#include "tablino_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "shared/paint_kit.h"

using paintKit::ellipsePath;
using paintKit::fillPath;
using paintKit::strokePath;

namespace {

void paintMark(QPainter& p, double px) {
  // Drawn on a 48 x 48 grid.
  const double line = std::max(1.2, 1.0 / px);

  // The page, slightly tilted towards the viewer by its shadow.
  QPainterPath page;
  page.addRoundedRect(QRectF(5, 3, 38, 42), 3, 3);
  // The shadow is the same page shifted 1.5 units and filled in translucent black before the page
  // is drawn over most of it.
  fillPath(p, page.translated(1.5, 1.5), QColor(0, 0, 0, 60));
  QLinearGradient paper(0, 3, 0, 45);
  paper.setColorAt(0, QColor(255, 255, 255));
  paper.setColorAt(1, QColor(226, 232, 238));
  fillPath(p, page, paper, QColor(40, 48, 56), line);

  // The header bar of the table.
  QPainterPath header;
  header.addRoundedRect(QRectF(7, 5, 34, 8), 1.5, 1.5);
  fillPath(p, header, QColor(24, 24, 28));
  // A light bar standing for the title text, drawn only when px is at least 0.5.
  if (px >= 0.5) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(10, 8, 12, 2));
  }

  // Cells: two rows of three, the first holding a face.
  const QColor cellLine(70, 90, 110);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Cells are 10 wide with 1-unit gaps (x at 8, 19, 30) and 12.5 high, with rows 13.5 apart (y
      // at 16 and 29.5).
      const QRectF cell(8 + c * 11, 16 + r * 13.5, 10, 12.5);
      QPainterPath box;
      box.addRect(cell);
      const bool face = r == 0 && c == 0;
      fillPath(p, box, face ? QColor(255, 238, 228) : QColor(0, 48, 52), cellLine, std::max(0.8, 0.8 / px));
      if (face) {
        // The face's centre sits 1.2 units below the cell's centre.
        const QPointF c = cell.center() + QPointF(0, 1.2);
        // Hair first, as a dome with side locks; the face sits in front of it.
        QPainterPath hair(QPointF(c.x() - 4.2, c.y() + 4.5));
        hair.cubicTo(c.x() - 5.2, c.y() - 6.5, c.x() + 5.2, c.y() - 6.5, c.x() + 4.2, c.y() + 4.5);
        hair.closeSubpath();
        fillPath(p, hair, QColor(44, 44, 110));
        // Drawn after the hair and before the bangs, so the hair frames the face and the bangs
        // overlap its top.
        fillPath(p, ellipsePath(c + QPointF(0, 0.8), 3.1, 3.2), QColor(255, 226, 206));
        QPainterPath bangs(QPointF(c.x() - 3.4, c.y() - 0.2));
        bangs.quadTo(c.x(), c.y() - 4.2, c.x() + 3.4, c.y() - 0.2);
        bangs.quadTo(c.x(), c.y() - 1.6, c.x() - 3.4, c.y() - 0.2);
        fillPath(p, bangs, QColor(44, 44, 110));
        if (px >= 0.5) {
          fillPath(p, ellipsePath(c + QPointF(-1.3, 1.0), 0.45, 0.6), QColor(30, 30, 60));
          fillPath(p, ellipsePath(c + QPointF(1.3, 1.0), 0.45, 0.6), QColor(30, 30, 60));
        }
      } else if (px >= 0.5) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(cell.left() + 1.5, cell.top() + 1.5, 3, 1.5));
      }
    }
  }
}

}  // namespace

// 48 is the size of the grid paintMark draws on.
programIcon::Mark TablinoIconMark() { return {48, paintMark}; }

QImage TablinoIconImage(int size) { return programIcon::image(TablinoIconMark(), size); }

QIcon TablinoIcon() {
  return programIcon::icon(TablinoIconMark());
}
