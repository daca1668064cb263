/*
 * Paints the program's icon with fixed coordinates: a slightly turned three-by-two sheet of faces,
 * a magnifying glass and a check mark. paintMark ignores its second argument. VemmickIconMark
 * pairs it with 64, and VemmickIconImage hands that mark to programIcon::image.
 */
#include "vemmick_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

void paintMark(QPainter& p, double /*px*/) {

  // The sheet: cells of the ghost's sprites, three by two, slightly turned like a page on a desk.
  p.save();
  // Moving the origin to the sheet's centre lets the rotation turn it in place.
  p.translate(30, 30);
  p.rotate(-8);
  QLinearGradient paper(QPointF(-24, -20), QPointF(24, 20));
  paper.setColorAt(0, QColor(255, 253, 244));
  paper.setColorAt(1, QColor(232, 226, 210));
  p.setPen(QPen(QColor(70, 82, 120), 1.6));
  p.setBrush(paper);
  p.drawRoundedRect(QRectF(-25, -21, 50, 42), 3, 3);
  p.setPen(QPen(QColor(0, 128, 255), 1.0));
  // Splits the width of 50 into thirds: i = 1 gives x ≈ -8.33, i = 2 gives x ≈ 8.33.
  for (int i = 1; i < 3; ++i) p.drawLine(QPointF(-25 + i * 50.0 / 3, -21), QPointF(-25 + i * 50.0 / 3, 21));
  p.drawLine(QPointF(-25, 0), QPointF(25, 0));
  // Little faces in the cells.
  const QColor faces[] = {QColor(250, 200, 214), QColor(255, 224, 170), QColor(206, 232, 190)};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      // Row 0, column 0 gives (-16.67, -9.45); 0.55 puts each face a little below the middle of
      // its 21-high row.
      const QPointF c(-25 + (col + 0.5) * 50.0 / 3, -21 + (row + 0.55) * 21);
      p.setPen(QPen(QColor(120, 90, 100), 0.8));
      p.setBrush(faces[(row + col) % 3]);
      p.drawEllipse(c, 5.2, 5.6);
      p.setBrush(QColor(60, 50, 60));
      p.setPen(Qt::NoPen);
      p.drawEllipse(c + QPointF(-1.9, -0.6), 0.8, 1.0);
      p.drawEllipse(c + QPointF(1.9, -0.6), 0.8, 1.0);
    }
  // The glass and tick are drawn in unturned coordinates.
  p.restore();

  // The magnifying glass over the lower right cell.
  QPen handle(QColor(110, 70, 40), 6, Qt::SolidLine, Qt::RoundCap);
  p.setPen(handle);
  // The handle comes before the lens so the lens covers its inner end.
  p.drawLine(QPointF(46, 46), QPointF(59, 59));
  QRadialGradient lens(QPointF(38, 36), 14);
  lens.setColorAt(0, QColor(220, 240, 255, 150));
  lens.setColorAt(1, QColor(150, 190, 230, 110));
  p.setBrush(lens);
  p.setPen(QPen(QColor(60, 70, 90), 3));
  p.drawEllipse(QPointF(38, 38), 12, 12);

  // The check mark: the definition passed.
  QPainterPath tick(QPointF(31, 38));
  tick.lineTo(36.5, 44);
  tick.lineTo(46, 31);
  p.setBrush(Qt::NoBrush);
  // The wider white stroke under the green one outlines the tick.
  p.setPen(QPen(QColor(255, 255, 255), 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
  p.setPen(QPen(QColor(40, 160, 70), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
}

}  // namespace

programIcon::Mark VemmickIconMark() { return {64, paintMark}; }

QImage VemmickIconImage(int size) { return programIcon::image(VemmickIconMark(), size); }
