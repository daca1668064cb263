#include "pausel_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "shared/paint_kit.h"

using paintKit::ellipsePath;
using paintKit::fillPath;
using paintKit::strokeLine;

namespace {

void paintMark(QPainter& p, double px) {
  // Everything is drawn in a 48 x 48 square.
  const double line = std::max(1.4, 1.0 / px);

  // The balloon with its tail.
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(3, 5, 42, 28), 10, 10);
  QPainterPath tail(QPointF(12, 30));
  tail.lineTo(8, 43);
  tail.lineTo(22, 32);
  tail.closeSubpath();
  bubble = bubble.united(tail);
  QLinearGradient fill(0, 5, 0, 40);
  fill.setColorAt(0, QColor(236, 248, 244));
  fill.setColorAt(1, QColor(196, 226, 216));
  fillPath(p, bubble, fill, QColor(36, 96, 84), line);

  // Characters (bars) and the beats between them (dots): text paced one character at a time.
  const QColor ink(36, 96, 84);
  const QColor beat(232, 120, 60);
  for (int i = 0; i < 3; ++i) {
    const double x = 9 + i * 11.5;
    fillPath(p, [&] {
      QPainterPath bar;
      bar.addRoundedRect(QRectF(x, 12, 5, 14), 1.5, 1.5);
      return bar;
    }(), ink);
    if (i < 2) fillPath(p, ellipsePath({x + 8.2, 22.5}, 2.1, 2.1), beat);
  }
  // The clock hand in the corner: a fixed time for every character.
  fillPath(p, ellipsePath({38, 38}, 8, 8), QColor(255, 244, 214), QColor(36, 96, 84), line);
  strokeLine(p, {38, 38}, {38, 33}, ink, std::max(1.2, 1.0 / px));
  strokeLine(p, {38, 38}, {41.5, 39.5}, beat, std::max(1.2, 1.0 / px));
}

}  // namespace

programIcon::Mark PauselIconMark() { return {48, paintMark}; }

QImage PauselIconImage(int size) { return programIcon::image(PauselIconMark(), size); }

QIcon PauselIcon() {
  return programIcon::icon(PauselIconMark());
}
