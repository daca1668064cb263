/*
 * Turns a Mark drawn in its own square of `units` units into pictures: paint scales the painter so
 * the whole mark fills `size`, image paints it onto a transparent square, and icon gathers one
 * image per window size.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace programIcon {

void paint(QPainter& p, const Mark& mark, double size) {
  if (!mark.paint || mark.units <= 0) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // One unit spans size / units pixels; a 48-unit mark at 16 pixels gives px = 1/3, so the mark's
  // 48 units fill the 16-pixel square.
  const double px = size / mark.units;
  p.scale(px, px);
  mark.paint(p, px);
  p.restore();
}

QImage image(const Mark& mark, int size) {
  size = std::max(size, 1);
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  paint(p, mark, size);
  return img;
}

QIcon icon(const Mark& mark) {
  QIcon result;
  for (int size : kWindowSizes) result.addPixmap(QPixmap::fromImage(image(mark, size)));
  return result;
}

}  // namespace programIcon
