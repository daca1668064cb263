/*
 * Draws the program's mark with QPainter in a 64-unit square: a shaded record, two beamed notes
 * and a speech bubble, painted back to front. The drawing is wrapped as a programIcon::Mark, which
 * the shared helpers turn into the image and the icon.
 */
#include "melodane/melodane_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Coordinates assume the 64-unit square that MelodaneIconMark declares; the pixel-size argument is
// unused.
void paintMark(QPainter& p, double /*px*/) {

  // The record: a teal disc with a lighter centre and two grooves.
  QRadialGradient disc(QPointF(26, 26), 34);
  disc.setColorAt(0, QColor(84, 196, 190));
  disc.setColorAt(1, QColor(20, 110, 120));
  p.setPen(QPen(QColor(12, 70, 80), 2));
  p.setBrush(disc);
  p.drawEllipse(QPointF(30, 32), 27, 27);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 60), 1.2));
  p.drawEllipse(QPointF(30, 32), 20, 20);
  p.drawEllipse(QPointF(30, 32), 13, 13);

  // Two beamed eighth notes.
  const QColor ink(255, 250, 236);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // Saving and restoring around each translate-and-rotate tilts one note head only, and the next
  // head starts from the untouched transform.
  p.save();
  p.translate(21, 43);
  p.rotate(-20);
  p.drawEllipse(QPointF(0, 0), 6, 4.4);
  p.restore();
  p.save();
  p.translate(38, 39);
  p.rotate(-20);
  p.drawEllipse(QPointF(0, 0), 6, 4.4);
  p.restore();
  p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(26, 41), QPointF(26, 17));
  p.drawLine(QPointF(43, 37), QPointF(43, 13));
  // A parallelogram 6 units thick joins the two stem tops, following their difference in height.
  QPainterPath beam;
  beam.moveTo(26, 17);
  beam.lineTo(43, 13);
  beam.lineTo(43, 19);
  beam.lineTo(26, 23);
  beam.closeSubpath();
  p.setPen(Qt::NoPen);
  p.fillPath(beam, ink);

  // The speech bubble: the lyrics go out to a ghost.
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(44, 40, 18, 13), 4, 4);
  QPainterPath tail;
  tail.moveTo(48, 52);
  tail.lineTo(45, 59);
  tail.lineTo(54, 52);
  tail.closeSubpath();
  // Merging the tail into the bubble gives one outline, so the stroke has no seam where they meet.
  bubble = bubble.united(tail);
  p.setPen(QPen(QColor(150, 40, 90), 1.5));
  p.setBrush(QColor(255, 214, 230));
  p.drawPath(bubble);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 56, 120));
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(48.5 + i * 4.5, 46.5), 1.3, 1.3);
}

}  // namespace

// 64 is the size of the square the painter's coordinates are written for.
programIcon::Mark MelodaneIconMark() { return {64, paintMark}; }

QImage MelodaneIconImage(int size) { return programIcon::image(MelodaneIconMark(), size); }

QIcon MelodaneIcon() {
  return programIcon::icon(MelodaneIconMark());
}
