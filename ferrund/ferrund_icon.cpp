#include "ferrund_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "shared/paint_kit.h"

namespace {

using paintKit::curve;
using paintKit::ellipsePath;
using paintKit::fillPath;
using paintKit::strokePath;

const QColor kSteel(70, 98, 128);
const QColor kSteelDark(36, 52, 72);
const QColor kCopper(214, 128, 58);
const QColor kCopperDark(140, 74, 28);

QPainterPath roundedRect(QRectF r, double radius) {
  QPainterPath p;
  p.addRoundedRect(r, radius, radius);
  return p;
}

// Drawn on a 48 x 48 grid: on the left the plug of a network line, the line curving over to the
// right where a window takes the bubble it carried.
void paintMark(QPainter& p, double px) {
  const double line = std::max(1.4, 1.0 / px);

  // The window that receives.
  QLinearGradient pane(0, 18, 0, 46);
  pane.setColorAt(0, QColor(236, 242, 250));
  pane.setColorAt(1, QColor(196, 212, 232));
  fillPath(p, roundedRect(QRectF(22, 18, 24, 27), 3), pane, kSteelDark, line);
  fillPath(p, roundedRect(QRectF(22, 18, 24, 6), 2), kSteel, kSteelDark, line);

  // The bubble it shows.
  QPainterPath bubble = ellipsePath({34, 33}, 8.5, 6);
  QPainterPath tail(QPointF(29, 37));
  tail.lineTo(27, 42.5);
  tail.lineTo(33, 38.5);
  tail.closeSubpath();
  fillPath(p, bubble.united(tail), QColor(255, 236, 244), QColor(200, 80, 130), std::max(1.0, 0.8 / px));
  if (px >= 0.5) {
    for (int k = 0; k < 3; ++k) fillPath(p, ellipsePath({30.5 + k * 3.5, 33}, 1.1, 1.1), QColor(200, 80, 130));
  }

  // The line from the plug to the window.
  strokePath(p, curve({12, 20}, {14, 4}, {30, 12}), kCopperDark, 4.2);
  strokePath(p, curve({12, 20}, {14, 4}, {30, 12}), kCopper, 2.4);
  QPainterPath arrow(QPointF(34, 14.5));
  arrow.lineTo(27.5, 15.5);
  arrow.lineTo(30.5, 8.5);
  arrow.closeSubpath();
  fillPath(p, arrow, kCopper, kCopperDark, std::max(0.8, 0.7 / px));

  // The plug.
  QLinearGradient body(4, 0, 20, 0);
  body.setColorAt(0, QColor(110, 138, 168));
  body.setColorAt(1, kSteel);
  fillPath(p, roundedRect(QRectF(4, 20, 16, 18), 3), body, kSteelDark, line);
  fillPath(p, roundedRect(QRectF(7, 38, 10, 7), 0.8), QColor(150, 170, 192), kSteelDark, line);
  for (int k = 0; k < 3; ++k) fillPath(p, roundedRect(QRectF(7 + k * 3.6, 39.5, 2, 4), 0.5), QColor(230, 190, 80));
}

}  // namespace

programIcon::Mark FerrundIconMark() { return {48, paintMark}; }

QImage FerrundIconImage(int size) { return programIcon::image(FerrundIconMark(), size); }
