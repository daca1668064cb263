/*
 * Paints Kavrel's icon and title picture with QPainter. paintMark draws, within a 64 by 64 area,
 * two tilted cards and one upright card. It then draws a wooden box front last, so the box covers
 * the cards' lower parts. KavrelIconMark pairs that painter with 64 for programIcon, which
 * KavrelIconImage uses for a bitmap of any size. KavrelTitleImage sets that bitmap over a pale
 * gradient, with the program name beneath.
 */
#include "kavrel_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// One ghost card standing in the box: a rounded card with a simple face.
void card(QPainter& p, const QRectF& r, const QColor& face, const QColor& edge) {
  QPainterPath path;
  // The corner radius and stroke widths scale with the card width, at 12% and 5%, so the face
  // keeps its proportions at any size.
  path.addRoundedRect(r, r.width() * 0.12, r.width() * 0.12);
  p.fillPath(path, face);
  p.setPen(QPen(edge, r.width() * 0.05));
  p.drawPath(path);
  const double eye = r.width() * 0.08;
  p.setPen(Qt::NoPen);
  p.setBrush(edge);
  p.drawEllipse(QPointF(r.left() + r.width() * 0.33, r.top() + r.height() * 0.38), eye, eye * 1.3);
  p.drawEllipse(QPointF(r.left() + r.width() * 0.67, r.top() + r.height() * 0.38), eye, eye * 1.3);
  QPainterPath mouth;
  mouth.moveTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.58);
  mouth.quadTo(r.center().x(), r.top() + r.height() * 0.70, r.left() + r.width() * 0.62, r.top() + r.height() * 0.58);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(edge, r.width() * 0.05, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(mouth);
}

void paintMark(QPainter& p, double /*px*/) {
  // Cards behind the box's front, fanned a little.
  p.save();
  p.translate(22, 30);
  p.rotate(-12);
  card(p, QRectF(-12, -22, 24, 32), QColor(255, 226, 236), QColor(170, 60, 110));
  p.restore();
  p.save();
  p.translate(42, 30);
  p.rotate(10);
  card(p, QRectF(-12, -22, 24, 32), QColor(226, 240, 255), QColor(40, 90, 160));
  p.restore();
  card(p, QRectF(20, 4, 24, 32), QColor(255, 250, 220), QColor(150, 110, 20));
  // The box.
  QLinearGradient wood(0, 32, 0, 62);
  wood.setColorAt(0, QColor(214, 150, 86));
  wood.setColorAt(1, QColor(150, 90, 40));
  QPainterPath box;
  box.addRoundedRect(QRectF(6, 32, 52, 28), 5, 5);
  p.fillPath(box, wood);
  p.setPen(QPen(QColor(96, 56, 24), 2));
  p.drawPath(box);
  p.setPen(QPen(QColor(255, 236, 200), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(24, 42), QPointF(40, 42));
}

}  // namespace

programIcon::Mark KavrelIconMark() { return {64, paintMark}; }

QImage KavrelIconImage(int size) { return programIcon::image(KavrelIconMark(), size); }

QImage KavrelTitleImage(int width, int height) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0, QColor(236, 246, 255));
  sky.setColorAt(1, QColor(200, 222, 246));
  p.fillRect(image.rect(), sky);
  // A 200 by 100 picture gets a 60-pixel icon at (70, 10) and a 12-pixel font, with the name
  // centred in the 30 pixels below the icon.
  const int icon = std::min(image.width(), image.height()) * 3 / 5;
  p.drawImage(QRect((image.width() - icon) / 2, image.height() / 10, icon, icon), KavrelIconImage(icon));
  QFont font;
  font.setPixelSize(std::max(8, image.height() / 8));
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(40, 70, 120));
  p.drawText(QRect(0, image.height() / 10 + icon, image.width(), image.height() - icon - image.height() / 10),
             Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Kavrel"));
  return image;
}
