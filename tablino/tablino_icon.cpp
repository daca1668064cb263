#include "tablino_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

#include "shared/paint_kit.h"

using paintKit::ellipsePath;
using paintKit::fillPath;
using paintKit::strokePath;

QImage TablinoIconImage(int size) {
  size = std::max(1, size);
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 48 x 48 grid.
  const double px = size / 48.0;
  p.scale(px, px);
  const double line = std::max(1.2, 1.0 / px);

  // The page, slightly tilted towards the viewer by its shadow.
  QPainterPath page;
  page.addRoundedRect(QRectF(5, 3, 38, 42), 3, 3);
  fillPath(p, page.translated(1.5, 1.5), QColor(0, 0, 0, 60));
  QLinearGradient paper(0, 3, 0, 45);
  paper.setColorAt(0, QColor(255, 255, 255));
  paper.setColorAt(1, QColor(226, 232, 238));
  fillPath(p, page, paper, QColor(40, 48, 56), line);

  // The header bar of the table.
  QPainterPath header;
  header.addRoundedRect(QRectF(7, 5, 34, 8), 1.5, 1.5);
  fillPath(p, header, QColor(24, 24, 28));
  if (px >= 0.5) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(10, 8, 12, 2));
  }

  // Cells: two rows of three, the first holding a face.
  const QColor cellLine(70, 90, 110);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      const QRectF cell(8 + c * 11, 16 + r * 13.5, 10, 12.5);
      QPainterPath box;
      box.addRect(cell);
      const bool face = r == 0 && c == 0;
      fillPath(p, box, face ? QColor(255, 238, 228) : QColor(0, 48, 52), cellLine, std::max(0.8, 0.8 / px));
      if (face) {
        fillPath(p, ellipsePath(cell.center() + QPointF(0, 0.5), 3.6, 3.8), QColor(255, 224, 200), QColor(120, 70, 60),
                 std::max(0.6, 0.6 / px));
        QPainterPath hair(QPointF(cell.left() + 1.2, cell.center().y() + 1));
        hair.quadTo(cell.center().x(), cell.top() - 1.5, cell.right() - 1.2, cell.center().y() + 1);
        strokePath(p, hair, QColor(40, 40, 90), 1.6);
      } else if (px >= 0.5) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(cell.left() + 1.5, cell.top() + 1.5, 3, 1.5));
      }
    }
  }
  return image;
}

QIcon TablinoIcon() {
  QIcon icon;
  for (int size : {16, 22, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(TablinoIconImage(size)));
  return icon;
}
