/*
 * Turns the primary screen's logical dots per inch into twips per pixel, falling back to 15
 * without a screen.
 */
#include "screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace platform {
namespace {
int twipsFor(double dpi) {
  if (!(dpi > 0)) return 15;
  // At 96 dpi 1440/96 gives 15 and at 144 dpi it gives 10; a result rounding to 0 also falls back
  // to 15.
  int t = static_cast<int>(std::lround(1440.0 / dpi));
  return t > 0 ? t : 15;
}
QScreen* primary() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr; }
}  // namespace

int twipsPerPixelX() {
  QScreen* s = primary();
  return s ? twipsFor(s->logicalDotsPerInchX()) : 15;
}

int twipsPerPixelY() {
  QScreen* s = primary();
  return s ? twipsFor(s->logicalDotsPerInchY()) : 15;
}

}  // namespace platform
