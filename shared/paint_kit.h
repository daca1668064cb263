#pragma once
// Small painting helpers for artwork drawn by code in 48 x 64 sprite cells (the built-in ghost,
// the sample ghosts of the tests): round pens, filled and stroked paths, mirror images.
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

namespace paintKit {

inline QPen roundPen(const QColor& color, double width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

inline void fillPath(QPainter& p, const QPainterPath& path, const QBrush& fill, const QColor& line = {}, double width = 0) {
  p.setPen(width > 0 ? roundPen(line, width) : QPen(Qt::NoPen));
  p.setBrush(fill);
  p.drawPath(path);
}

inline void strokePath(QPainter& p, const QPainterPath& path, const QColor& color, double width) {
  p.setPen(roundPen(color, width));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

inline void strokeLine(QPainter& p, QPointF a, QPointF b, const QColor& color, double width) {
  p.setPen(roundPen(color, width));
  p.drawLine(a, b);
}

inline QPainterPath ellipsePath(QPointF c, double rx, double ry) {
  QPainterPath path;
  path.addEllipse(c, rx, ry);
  return path;
}

inline QPainterPath curve(QPointF a, QPointF control, QPointF b) {
  QPainterPath path(a);
  path.quadTo(control, b);
  return path;
}

// Left-right mirror image inside a cell of the given width.
inline QPainterPath mirrored(const QPainterPath& path, int cellWidth = 48) {
  return QTransform(-1, 0, 0, 1, cellWidth, 0).map(path);
}

}  // namespace paintKit
