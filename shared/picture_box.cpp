/*
 * Keeps drawing in a back buffer, image_, which image() fits to the widget's size and pixel ratio
 * before every use. Each drawing call paints into it and asks for an update, and paintEvent copies
 * it inside the optional border. Mouse positions are shifted into inner-area coordinates and
 * passed on as signals. ShapeBox is a separate frame that ignores clicks.
 */
#include "picture_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // The border and the buffer together cover every pixel, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  fitImage();
}

void PictureBox::setBorder(bool single) {
  if (border_ == single) return;
  border_ = single;
  fitImage();
  update();
}

QSize PictureBox::areaSize() const {
  const int b = border_ ? 1 : 0;
  // The area is never smaller than 1 x 1, so the buffer is never a null image. A 100 x 50 widget
  // with a border gives 98 x 48.
  return QSize(std::max(1, width() - 2 * b), std::max(1, height() - 2 * b));
}

void PictureBox::fitImage() const {
  const QSize area = areaSize();
  const qreal ratio = devicePixelRatioF();
  // Example: 98 x 48 at a ratio of 1.5 gives a buffer of 147 x 72 device pixels.
  const QSize pixels(qCeil(area.width() * ratio), qCeil(area.height() * ratio));
  if (image_.size() == pixels && image_.devicePixelRatio() == ratio) return;
  QImage next(pixels, QImage::Format_RGB32);
  next.setDevicePixelRatio(ratio);
  // Growing shows the background colour in the new part, and shrinking cuts off the right and
  // bottom.
  next.fill(back_);
  if (!image_.isNull()) {
    // What was drawn stays where it was, at the new ratio (a picture put in at another one is scaled).
    QPainter p(&next);
    p.drawImage(QPointF(0, 0), image_);
  }
  image_ = std::move(next);
}

void PictureBox::cls() {
  image().fill(back_);
  update();
}

void PictureBox::refresh() { repaint(); }

void PictureBox::fillBox(int x1, int y1, int x2, int y2, const QColor& c) {
  QPainter p(&image());
  // The corners are sorted, so their order does not matter, and a QRect made from two points
  // includes both.
  p.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))), c);
  update();
}

void PictureBox::box(int x1, int y1, int x2, int y2, const QColor& c, int width) {
  const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  const int w = std::max(1, width);
  QPainter p(&image());
  // Example: box(0, 0, 9, 9, c, 2) fills rows 0-1 and 8-9 and columns 0-1 and 8-9.
  p.fillRect(QRect(QPoint(l, t), QPoint(r, t + w - 1)), c);
  p.fillRect(QRect(QPoint(l, b - w + 1), QPoint(r, b)), c);
  p.fillRect(QRect(QPoint(l, t), QPoint(l + w - 1, b)), c);
  p.fillRect(QRect(QPoint(r - w + 1, t), QPoint(r, b)), c);
  update();
}

void PictureBox::line(int x1, int y1, int x2, int y2, const QColor& c) {
  QPainter p(&image());
  p.setPen(QPen(c, 1));
  p.drawLine(x1, y1, x2, y2);
  update();
}

void PictureBox::print(int x, int y, const QString& text, const QColor& c) {
  if (text.isEmpty()) return;
  QPainter p(&image());
  p.setFont(drawFont_);
  p.setPen(c);
  // drawText takes the baseline, so adding the ascent puts the top of the text cell at y.
  p.drawText(x, y + QFontMetrics(drawFont_).ascent(), text);
  update();
}

void PictureBox::paintPicture(const QImage& src, const QRect& dst, const QRect& srcRect) {
  if (src.isNull() || dst.isEmpty() || srcRect.isEmpty()) return;
  QPainter p(&image());
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
  p.drawImage(dst, src, srcRect);
  update();
}

void PictureBox::moveRowsUp(int fromY, int toY) {
  QImage& img = image();
  // Example: with a height of 100, fromY 30 and toY 10 copy rows 30-99 to rows 10-79, and rows
  // 80-99 keep their pixels.
  if (fromY <= toY || fromY >= scaleHeight()) return;
  const qreal ratio = img.devicePixelRatio();
  const int from = qRound(fromY * ratio);
  QImage band = img.copy(0, from, img.width(), img.height() - from);
  // The band keeps the buffer's ratio, so drawing it at toY counts in widget pixels.
  band.setDevicePixelRatio(ratio);
  QPainter p(&img);
  p.drawImage(QPointF(0, toY), band);
  update();
}

namespace {

// `src` at the back buffer's ratio and format, device pixel for device pixel.
QImage atBufferRatio(const QImage& src, const QImage& buffer) {
  QImage s = src.convertToFormat(QImage::Format_RGB32);
  if (s.devicePixelRatio() != buffer.devicePixelRatio()) {
    const QSizeF area = s.deviceIndependentSize() * buffer.devicePixelRatio();
    // Nearest-pixel scaling copies pixel values without averaging them, so the bitwise steps see
    // the source's own colours.
    s = s.scaled(qCeil(area.width()), qCeil(area.height()), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  return s;
}

// ORs (or ANDs) `src` over `dst` from the top-left corner; the two steps of a masked logo.
template <class Op>
void combinePixels(QImage& dst, const QImage& src, Op op) {
  if (dst.format() != QImage::Format_RGB32) dst = dst.convertToFormat(QImage::Format_RGB32);
  const QImage s = atBufferRatio(src, dst);
  // Only the overlap of the two pictures is touched.
  const int w = std::min(dst.width(), s.width());
  const int h = std::min(dst.height(), s.height());
  for (int y = 0; y < h; ++y) {
    auto* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
    const auto* from = reinterpret_cast<const QRgb*>(s.constScanLine(y));
    // The result's alpha is forced opaque.
    for (int x = 0; x < w; ++x) d[x] = 0xff000000u | op(d[x], from[x]);
  }
}

}  // namespace

void PictureBox::blendOr(const QImage& src) {
  combinePixels(image(), src, [](QRgb a, QRgb b) { return a | b; });
  update();
}

void PictureBox::blendAnd(const QImage& src) {
  combinePixels(image(), src, [](QRgb a, QRgb b) { return a & b; });
  update();
}

// grab renders the widget with its border and is not const, hence the cast.
bool PictureBox::savePng(const QString& path) const { return const_cast<PictureBox*>(this)->grab().save(path, "PNG"); }

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int b = border_ ? 1 : 0;
  if (border_) {
    p.setPen(QColor(0, 0, 0));
    p.drawRect(0, 0, width() - 1, height() - 1);
  }
  p.drawImage(QPointF(b, b), image());
}

void PictureBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  fitImage();
}

QPoint PictureBox::inner(const QPointF& p) const {
  const int b = border_ ? 1 : 0;
  // Positions on the border come out as -1 or one past the area.
  return QPoint(static_cast<int>(p.x()) - b, static_cast<int>(p.y()) - b);
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
  const QPoint q = inner(e->position());
  Q_EMIT mousePressed(e->button(), q.x(), q.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint q = inner(e->position());
  Q_EMIT mouseReleased(e->button(), q.x(), q.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
  const QPoint q = inner(e->position());
  Q_EMIT mouseMoved(e->buttons(), q.x(), q.y());
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint q = inner(e->position());
  Q_EMIT doubleClicked(e->button(), q.x(), q.y());
}

ShapeBox::ShapeBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ShapeBox::setBorderColor(const QColor& c) {
  color_ = c;
  update();
}

void ShapeBox::setBorderWidth(int w) {
  width_ = std::max(1, w);
  update();
}

void ShapeBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The width is clamped to half the size so that opposite strips do not overrun. A widget under 2
  // pixels across draws nothing.
  const int w = std::min({width_, width() / 2, height() / 2});
  if (w <= 0) return;
  p.fillRect(0, 0, width(), w, color_);
  p.fillRect(0, height() - w, width(), w, color_);
  p.fillRect(0, 0, w, height(), color_);
  p.fillRect(width() - w, 0, w, height(), color_);
}
