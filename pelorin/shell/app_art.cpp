#include "app_art.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shared/fonts.h"
#include "shared/paint_kit.h"

namespace {

using paintKit::curve;
using paintKit::ellipsePath;
using paintKit::fillPath;
using paintKit::mirrored;
using paintKit::strokeLine;
using paintKit::strokePath;

const QColor kPlum(126, 72, 146);
const QColor kPlumDark(80, 40, 96);
const QColor kRose(200, 56, 120);

// Five rounded petals around a golden centre; `line` is the outline width in the painter's units.
void sakuraFlower(QPainter& p, QPointF c, double r, double turn, double line,
                  const QColor& petals = QColor(255, 226, 236), const QColor& edge = QColor(222, 104, 146),
                  const QColor& centre = QColor(250, 196, 70)) {
  QPainterPath flower;
  for (int i = 0; i < 5; ++i) {
    const double a = -std::numbers::pi / 2 + turn + i * 2 * std::numbers::pi / 5;
    const QPointF at = c + QPointF(r * 0.55 * std::cos(a), r * 0.55 * std::sin(a));
    QTransform t;
    t.translate(at.x(), at.y());
    t.rotateRadians(a + std::numbers::pi / 2);
    // A notch at the petal's tip makes it read as sakura rather than as any flower.
    QPainterPath petal = ellipsePath(QPointF(0, 0), r * 0.5, r * 0.62);
    petal = petal.subtracted(ellipsePath(QPointF(0, -r * 0.7), r * 0.14, r * 0.16));
    flower = flower.united(t.map(petal));
  }
  fillPath(p, flower, petals, edge, line);
  fillPath(p, ellipsePath(c, r * 0.22, r * 0.22), centre);
}

// A single falling petal.
void petal(QPainter& p, QPointF c, double size, double angle, int alpha) {
  QPainterPath shape(QPointF(0, -size));
  shape.cubicTo(size * 0.9, -size * 0.6, size * 0.7, size * 0.7, 0, size);
  shape.cubicTo(-size * 0.7, size * 0.7, -size * 0.9, -size * 0.6, 0, -size);
  shape = shape.subtracted(ellipsePath(QPointF(0, -size * 1.05), size * 0.22, size * 0.3));
  QTransform t;
  t.translate(c.x(), c.y());
  t.rotate(angle);
  fillPath(p, t.map(shape), QColor(255, 190, 212, alpha), QColor(230, 120, 160, alpha), 0.5);
}

// The mark of the program in a 48 x 48 square: the logo's speech bubble with its flower.
// `px` is the size of one unit in pixels, so outlines stay one pixel wide or more when small.
void iconMark(QPainter& p, double px) {
  const double line = std::max(1.6, 1.0 / px);
  QPainterPath bubble = ellipsePath({24, 21.5}, 21.6 - line / 2, 18.6 - line / 2);
  QPainterPath tail(QPointF(10.5, 32));
  tail.lineTo(4.5 + line / 2, 46 - line / 2);
  tail.lineTo(22, 38.5);
  tail.closeSubpath();
  bubble = bubble.united(tail);
  QLinearGradient fill(0, 2, 0, 44);
  fill.setColorAt(0, QColor(160, 98, 182));
  fill.setColorAt(1, QColor(104, 56, 126));
  fillPath(p, bubble, fill, kPlumDark, line);
  if (px >= 0.6) strokePath(p, curve({10, 13}, {15, 6.5}, {23, 5.5}), QColor(255, 255, 255, 110), 2.4);
  sakuraFlower(p, {24, 21.5}, 14.5, 0.0, std::max(0.8, 0.9 / px));
}

// ---------------------------------------------------------------------------------------------
// The two characters, drawn in the coordinates of a 48 x 64 sprite cell and scaled by the
// caller, with the colours and shapes of their sprites.

namespace pltan {

const QColor kSkin(255, 236, 224);
const QColor kSkinShade(244, 204, 190);
const QColor kSkinLine(200, 132, 116);
const QColor kHair(240, 136, 168);
const QColor kHairDark(186, 72, 112);
const QColor kHairLine(150, 52, 90);
const QColor kHairLight(255, 196, 214);
const QColor kLash(70, 30, 46);
const QColor kBrow(150, 62, 92);
const QColor kMouth(196, 70, 84);
const QColor kMouthLine(130, 40, 54);
const QColor kJumper(126, 72, 146);
const QColor kJumperDark(86, 46, 104);
const QColor kCollar(255, 255, 255);
const QColor kCollarLine(170, 150, 180);
const QColor kRibbon(252, 204, 72);
const QColor kRibbonLine(196, 136, 30);

void backHair(QPainter& p) {
  QPainterPath tail(QPointF(11.5, 20));
  tail.cubicTo(5.5, 24, 1.5, 33, 2.5, 43);
  tail.cubicTo(3.2, 50, 5.5, 54, 4.5, 58.5);
  tail.cubicTo(8.5, 55, 10.2, 49, 9.6, 42);
  tail.cubicTo(9.2, 35, 10.5, 28, 14, 23.5);
  tail.closeSubpath();
  for (const QPainterPath& t : {tail, mirrored(tail)}) {
    QLinearGradient shade(0, 20, 0, 58);
    shade.setColorAt(0, kHair);
    shade.setColorAt(1, kHairDark);
    fillPath(p, t, shade, kHairLine, 0.5);
  }
  strokePath(p, curve({6.5, 30}, {4.5, 40}, {6.6, 50}), kHairLine, 0.3);
  strokePath(p, mirrored(curve({6.5, 30}, {4.5, 40}, {6.6, 50})), kHairLine, 0.3);

  QPainterPath bob(QPointF(11, 24));
  bob.cubicTo(9.5, 6, 38.5, 6, 37, 24);
  bob.cubicTo(37.5, 33, 39, 40, 37, 45);
  bob.quadTo(24, 47.5, 11, 45);
  bob.cubicTo(9, 40, 10.5, 33, 11, 24);
  fillPath(p, bob, kHairDark, kHairLine, 0.5);
}

void body(QPainter& p) {
  QPainterPath neck(QPointF(20.5, 39));
  neck.lineTo(27.5, 39);
  neck.lineTo(27.8, 48);
  neck.lineTo(20.2, 48);
  neck.closeSubpath();
  fillPath(p, neck, kSkin, kSkinLine, 0.4);
  QPainterPath shadow(QPointF(20.6, 41.5));
  shadow.quadTo(24, 46, 27.4, 41.5);
  shadow.lineTo(27.4, 39);
  shadow.lineTo(20.6, 39);
  shadow.closeSubpath();
  fillPath(p, shadow, kSkinShade);

  QPainterPath torso(QPointF(5.5, 64.5));
  torso.cubicTo(6, 56, 8.5, 50.5, 17, 47.2);
  torso.lineTo(31, 47.2);
  torso.cubicTo(39.5, 50.5, 42, 56, 42.5, 64.5);
  torso.closeSubpath();
  QLinearGradient jumper(0, 47, 0, 64);
  jumper.setColorAt(0, kJumper);
  jumper.setColorAt(1, kJumperDark);
  fillPath(p, torso, jumper, kJumperDark, 0.5);
  strokePath(p, curve({12.5, 56}, {13.5, 60}, {13, 64.5}), kJumperDark, 0.45);
  strokePath(p, curve({35.5, 56}, {34.5, 60}, {35, 64.5}), kJumperDark, 0.45);

  QPainterPath front(QPointF(19.5, 47.2));
  front.lineTo(28.5, 47.2);
  front.lineTo(24, 60);
  front.closeSubpath();
  fillPath(p, front, kCollar, kCollarLine, 0.4);
  QPainterPath collar(QPointF(24, 48.5));
  collar.cubicTo(21, 47.5, 17, 46.5, 15, 48.2);
  collar.cubicTo(14, 51.5, 17.5, 54.5, 22.5, 53.2);
  collar.closeSubpath();
  for (const QPainterPath& c : {collar, mirrored(collar)}) fillPath(p, c, kCollar, kCollarLine, 0.45);

  QPainterPath loop(QPointF(24, 50.9));
  loop.cubicTo(22.6, 49.0, 20.2, 49.2, 20.4, 50.9);
  loop.cubicTo(20.6, 52.6, 22.6, 52.6, 24, 50.9);
  for (const QPainterPath& l : {loop, mirrored(loop)}) fillPath(p, l, kRibbon, kRibbonLine, 0.4);
  strokeLine(p, {23.6, 51.4}, {22.6, 55.0}, kRibbonLine, 1.1);
  strokeLine(p, {24.4, 51.4}, {25.4, 55.0}, kRibbonLine, 1.1);
  strokeLine(p, {23.6, 51.4}, {22.6, 55.0}, kRibbon, 0.5);
  strokeLine(p, {24.4, 51.4}, {25.4, 55.0}, kRibbon, 0.5);
  fillPath(p, ellipsePath({24, 50.9}, 0.9, 0.9), kRibbon.darker(110), kRibbonLine, 0.35);
}

void face(QPainter& p) {
  QPainterPath face(QPointF(12.6, 25));
  face.cubicTo(12.4, 33.5, 16.5, 41.5, 24, 43.6);
  face.cubicTo(31.5, 41.5, 35.6, 33.5, 35.4, 25);
  face.cubicTo(35.4, 12, 12.6, 12, 12.6, 25);
  fillPath(p, face, kSkin, kSkinLine, 0.5);
}

void eye(QPainter& p, QPointF c, int side) {
  const double outer = side;
  const QPointF lidOuter = c + QPointF(outer * 3.4, -1.4);
  const QPointF lidInner = c + QPointF(-outer * 3.1, -2.0);
  const QPointF lidTop = c + QPointF(outer * 0.3, -5.0);
  QPainterPath lid(lidOuter);
  lid.quadTo(lidTop, lidInner);
  QPainterPath below = lid;
  below.lineTo(c + QPointF(-outer * 4.5, 6));
  below.lineTo(c + QPointF(outer * 4.5, 6));
  below.closeSubpath();
  const QPainterPath white = ellipsePath(c + QPointF(0, 0.4), 3.0, 3.7).intersected(below);

  fillPath(p, white, Qt::white);
  p.save();
  p.setClipPath(white, Qt::IntersectClip);
  const QPointF irisAt = c + QPointF(0, 0.8);
  QLinearGradient iris(irisAt + QPointF(0, -3), irisAt + QPointF(0, 3));
  iris.setColorAt(0, QColor(16, 70, 60));
  iris.setColorAt(0.5, QColor(36, 138, 110));
  iris.setColorAt(1, QColor(150, 226, 170));
  fillPath(p, ellipsePath(irisAt, 2.35, 3.05), iris);
  fillPath(p, ellipsePath(irisAt + QPointF(0, 0.1), 1.05, 1.5), QColor(12, 40, 34));
  fillPath(p, ellipsePath(irisAt + QPointF(-0.8, -1.2), 0.95, 0.95), Qt::white);
  fillPath(p, ellipsePath(irisAt + QPointF(0.9, 1.4), 0.45, 0.45), Qt::white);
  p.restore();

  strokePath(p, lid, kLash, 1.2);
  strokeLine(p, lidOuter, lidOuter + QPointF(outer * 1.0, 0.8), kLash, 0.8);
  strokeLine(p, c + QPointF(-1.2, 4.0), c + QPointF(1.3, 3.85), QColor(170, 110, 120), 0.4);
}

void features(QPainter& p) {
  eye(p, {18.4, 32.2}, -1);
  eye(p, {29.6, 32.2}, 1);

  // An open, cheerful smile.
  const QPointF m(24, 39.2);
  QPainterPath open(m + QPointF(-2.6, -0.6));
  open.quadTo(m + QPointF(0, -0.1), m + QPointF(2.6, -0.6));
  open.quadTo(m + QPointF(2.0, 3.0), m + QPointF(0, 3.1));
  open.quadTo(m + QPointF(-2.0, 3.0), m + QPointF(-2.6, -0.6));
  fillPath(p, open, kMouth, kMouthLine, 0.55);
  p.save();
  p.setClipPath(open);
  fillPath(p, ellipsePath(m + QPointF(0, 2.9), 1.6, 1.1), QColor(246, 142, 150));
  p.restore();

  for (double x : {16.0, 32.0}) {
    QRadialGradient g(QPointF(x, 36.6), 3.6);
    g.setColorAt(0, QColor(255, 120, 140, 150));
    g.setColorAt(1, QColor(255, 120, 140, 0));
    fillPath(p, ellipsePath({x, 36.6}, 3.8, 2.3), g);
  }
}

void frontHair(QPainter& p) {
  QPainterPath bangs(QPointF(11.2, 30));
  bangs.cubicTo(8.5, 4.5, 39.5, 4.5, 36.8, 30);
  bangs.quadTo(35.6, 24, 34.4, 20.5);
  bangs.quadTo(33.4, 24.5, 31.8, 26.5);
  bangs.quadTo(31.2, 22.5, 29.0, 19.6);
  bangs.quadTo(27.6, 23.5, 25.6, 26.2);
  bangs.quadTo(25.0, 22.0, 23.2, 19.2);
  bangs.quadTo(21.2, 23.0, 18.6, 25.6);
  bangs.quadTo(18.6, 22.0, 17.4, 19.8);
  bangs.quadTo(15.8, 23.5, 13.6, 25.4);
  bangs.quadTo(13.4, 22.5, 13.8, 20.6);
  bangs.quadTo(12.0, 24.5, 11.2, 30);
  QLinearGradient shade(0, 8, 0, 27);
  shade.setColorAt(0, kHair);
  shade.setColorAt(1, kHair.darker(112));
  fillPath(p, bangs, shade, kHairLine, 0.5);

  QPainterPath lock(QPointF(12.2, 21));
  lock.cubicTo(10.2, 28, 10.6, 36, 12.4, 42.5);
  lock.quadTo(13.6, 36, 15.4, 30.5);
  lock.quadTo(14.6, 25.5, 14.8, 21);
  lock.closeSubpath();
  for (const QPainterPath& l : {lock, mirrored(lock)}) fillPath(p, l, kHair, kHairLine, 0.45);

  strokePath(p, curve({16.2, 13.6}, {20, 10.6}, {23.4, 10.8}), kHairLight, 1.1);
  strokePath(p, curve({26.6, 11.2}, {29.4, 11.6}, {31.4, 13.6}), kHairLight, 0.9);
  strokePath(p, curve({20.5, 12.5}, {19.8, 17}, {18.6, 23}), kHairDark, 0.35);
  strokePath(p, curve({27.2, 12.5}, {27.8, 16.5}, {28.6, 22}), kHairDark, 0.35);

  // Brows over the fringe's shadow.
  for (int side : {-1, 1}) {
    const QPointF c = QPointF(side < 0 ? 18.4 : 29.6, 26.2);
    const double in = -side;
    strokePath(p, curve(c + QPointF(-in * 2.8, 0.4), c + QPointF(0, -0.3), c + QPointF(in * 2.6, 0.4)), kBrow, 0.8);
  }

  sakuraFlower(p, {11.4, 20.2}, 3.6, 0.2, 0.4);
  sakuraFlower(p, {36.6, 20.2}, 3.6, -0.2, 0.4);
}

void draw(QPainter& p) {
  backHair(p);
  body(p);
  face(p);
  features(p);
  frontHair(p);
}

}  // namespace pltan

namespace unyu {

const QColor kBody(170, 204, 248);
const QColor kBodyDark(120, 160, 226);
const QColor kLine(56, 82, 150);
const QColor kBelly(238, 246, 255);
const QColor kEar(255, 178, 196);

QPainterPath starPath(QPointF c, double outer, double inner, double turn) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const double a = -std::numbers::pi / 2 + turn + i * std::numbers::pi / 5;
    const double r = i % 2 == 0 ? outer : inner;
    const QPointF q = c + QPointF(r * std::cos(a), r * std::sin(a));
    if (i == 0)
      path.moveTo(q);
    else
      path.lineTo(q);
  }
  path.closeSubpath();
  return path;
}

void draw(QPainter& p) {
  for (double x : {17.0, 31.0}) fillPath(p, ellipsePath({x, 59.2}, 4.4, 2.6), kBodyDark, kLine, 0.55);

  QPainterPath antenna(QPointF(24, 33));
  antenna.cubicTo(23.6, 28.5, 28.6, 27.8, 30.2, 23.2);
  strokePath(p, antenna, kLine, 0.8);
  fillPath(p, starPath({30.8, 21.0}, 3.0, 1.3, 0.25), QColor(255, 222, 80), QColor(206, 146, 20), 0.45);

  QPainterPath ear(QPointF(11.5, 40));
  ear.quadTo(8.8, 31.5, 10.4, 28.8);
  ear.quadTo(14.6, 30.0, 18.5, 34.5);
  ear.closeSubpath();
  QPainterPath inner(QPointF(12.6, 37.5));
  inner.quadTo(11.0, 33.0, 11.6, 31.0);
  inner.quadTo(14.0, 32.0, 16.2, 34.8);
  inner.closeSubpath();
  for (const auto& [e, i] : {std::pair{ear, inner}, std::pair{mirrored(ear), mirrored(inner)}}) {
    fillPath(p, e, kBody, kLine, 0.6);
    fillPath(p, i, kEar);
  }

  QRadialGradient shade(QPointF(20, 38), 20);
  shade.setColorAt(0, kBody.lighter(110));
  shade.setColorAt(0.7, kBody);
  shade.setColorAt(1, kBodyDark);
  const QPainterPath round = ellipsePath({24, 45.5}, 16.0, 13.6);
  fillPath(p, round, shade, kLine, 0.7);
  p.save();
  p.setClipPath(round);
  fillPath(p, ellipsePath({24, 53.5}, 9.6, 7.4), kBelly);
  p.restore();
  fillPath(p, ellipsePath({16.0, 37.6}, 2.6, 1.4), QColor(255, 255, 255, 150));

  // One arm waves towards whoever is watching.
  strokePath(p, curve({9.2, 48.0}, {6.6, 50.0}, {7.4, 52.8}), kLine, 2.4);
  strokePath(p, curve({9.2, 48.0}, {6.6, 50.0}, {7.4, 52.8}), kBody, 1.4);
  strokePath(p, curve({38.8, 45.0}, {42.6, 42.0}, {42.6, 37.8}), kLine, 2.4);
  strokePath(p, curve({38.8, 45.0}, {42.6, 42.0}, {42.6, 37.8}), kBody, 1.4);

  for (double x : {13.8, 34.2}) {
    QRadialGradient g(QPointF(x, 47.4), 2.8);
    g.setColorAt(0, QColor(255, 130, 160, 200));
    g.setColorAt(1, QColor(255, 130, 160, 0));
    fillPath(p, ellipsePath({x, 47.4}, 3.0, 2.0), g);
  }

  const QColor ink(26, 30, 60);
  for (double x : {18.4, 29.6}) {
    fillPath(p, ellipsePath({x, 42.4}, 1.45, 2.1), ink);
    fillPath(p, ellipsePath({x - 0.4, 41.5}, 0.55, 0.6), Qt::white);
  }
  QPainterPath w(QPointF(21.4, 46.6));
  w.quadTo(22.0, 48.8, 24, 47.3);
  w.quadTo(26.0, 48.8, 26.6, 46.6);
  strokePath(p, w, ink, 0.7);
}

}  // namespace unyu

// Soft shadow on the ground under a character.
void groundShadow(QPainter& p, QPointF c, double rx, double ry) {
  QRadialGradient g(c, rx);
  g.setColorAt(0, QColor(126, 72, 146, 70));
  g.setColorAt(1, QColor(126, 72, 146, 0));
  p.save();
  p.translate(c);
  p.scale(1, ry / rx);
  p.translate(-c);
  fillPath(p, ellipsePath(c, rx, rx), g);
  p.restore();
}

void background(QPainter& p, const QRectF& r) {
  QLinearGradient sky(r.topLeft(), r.bottomRight());
  sky.setColorAt(0, QColor(255, 226, 238));
  sky.setColorAt(0.55, QColor(252, 240, 248));
  sky.setColorAt(1, QColor(232, 230, 255));
  p.fillRect(r, sky);

  // Light from behind the characters.
  QRadialGradient glow(QPointF(92, 110), 120);
  glow.setColorAt(0, QColor(255, 255, 255, 220));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(r, glow);

  // Large pale flowers in the corners, cut by the edges.
  p.save();
  p.setOpacity(0.22);
  const QColor none(0, 0, 0, 0);
  sakuraFlower(p, {300, 30}, 64, 0.3, 0, QColor(255, 170, 200), none, QColor(255, 220, 232));
  sakuraFlower(p, {20, 24}, 40, -0.2, 0, QColor(255, 186, 210), none, QColor(255, 224, 236));
  sakuraFlower(p, {236, 214}, 46, 0.5, 0, QColor(214, 190, 255), none, QColor(236, 226, 255));
  p.restore();

  // A gentle hill the characters stand on.
  QPainterPath hill(QPointF(r.left(), 178));
  hill.cubicTo(80, 166, 180, 170, 230, 186);
  hill.cubicTo(260, 196, 300, 194, r.right(), 190);
  hill.lineTo(r.bottomRight());
  hill.lineTo(r.bottomLeft());
  hill.closeSubpath();
  QLinearGradient grass(0, 166, 0, 200);
  grass.setColorAt(0, QColor(214, 240, 206));
  grass.setColorAt(1, QColor(178, 222, 180));
  fillPath(p, hill, grass);
  strokePath(p, curve({r.left(), 178}, {80, 166}, {160, 172}), QColor(255, 255, 255, 160), 1.2);

  struct Petal {
    double x, y, size, angle;
    int alpha;
  };
  static constexpr Petal kPetals[] = {
      {150, 96, 3.2, 20, 200},  {178, 142, 2.6, -40, 170}, {226, 78, 2.2, 60, 150},  {300, 92, 3.0, -15, 190},
      {262, 136, 2.4, 35, 160}, {138, 30, 2.0, 80, 140},   {40, 120, 2.4, -60, 130}, {312, 150, 2.0, 10, 150},
      {196, 30, 1.8, -25, 120}, {118, 158, 2.2, 45, 160},  {284, 64, 1.6, 70, 120},  {20, 70, 2.0, 15, 130},
  };
  for (const Petal& q : kPetals) petal(p, {q.x, q.y}, q.size, q.angle, q.alpha);
}

void titleBlock(QPainter& p) {
  registerFontSubstitutions();
  QFont nameFont(QStringLiteral("DejaVu Sans"));
  nameFont.setPixelSize(33);
  nameFont.setBold(true);
  nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
  const QString name = QStringLiteral("Pelorin");
  const double nameWidth = QFontMetricsF(nameFont).horizontalAdvance(name);
  const double markSize = 32;
  const double gap = 4;
  const double left = 142 + (176 - (markSize + gap + nameWidth)) / 2;
  const double baseline = 54;

  p.save();
  p.translate(left, baseline - 29);
  p.scale(markSize / 48, markSize / 48);
  strokePath(p, ellipsePath({24, 21.5}, 22, 19), Qt::white, 5);
  iconMark(p, markSize / 48);
  p.restore();

  QPainterPath letters;
  letters.addText(QPointF(left + markSize + gap, baseline), nameFont, name);
  // Shadow, white rim, then the letters themselves.
  p.save();
  p.translate(1.5, 2);
  fillPath(p, letters, QColor(86, 46, 104, 70), QColor(86, 46, 104, 70), 4);
  p.restore();
  strokePath(p, letters, Qt::white, 5);
  QLinearGradient ink(0, baseline - 28, 0, baseline);
  ink.setColorAt(0, QColor(232, 92, 150));
  ink.setColorAt(1, QColor(140, 52, 130));
  fillPath(p, letters, ink, kPlumDark, 0.6);

  QFont sub(QStringLiteral("DejaVu Sans"));
  sub.setPixelSize(10);
  sub.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  const QString line = QStringLiteral("Sakura Script Viewer");
  const double lineWidth = QFontMetricsF(sub).horizontalAdvance(line);
  const double subLeft = 142 + (176 - lineWidth) / 2;
  QPainterPath subPath;
  subPath.addText(QPointF(subLeft, baseline + 16), sub, line);
  strokePath(p, subPath, QColor(255, 255, 255, 220), 2.4);
  fillPath(p, subPath, kPlum);
  strokeLine(p, {subLeft - 18, baseline + 12.5}, {subLeft - 6, baseline + 12.5}, QColor(222, 104, 146), 1);
  strokeLine(p, {subLeft + lineWidth + 6, baseline + 12.5}, {subLeft + lineWidth + 18, baseline + 12.5},
             QColor(222, 104, 146), 1);
}

// ＰＬたん greets from a speech balloon, as she does in the viewer.
void greeting(QPainter& p) {
  const QRectF box(168, 94, 124, 34);
  QPainterPath balloon;
  balloon.addRoundedRect(box, 10, 10);
  QPainterPath tail(QPointF(box.left() + 6, box.top() + 12));
  tail.lineTo(box.left() - 14, box.top() + 26);
  tail.lineTo(box.left() + 8, box.top() + 23);
  tail.closeSubpath();
  balloon = balloon.united(tail);
  p.save();
  p.translate(1.5, 2);
  fillPath(p, balloon, QColor(126, 72, 146, 40));
  p.restore();
  fillPath(p, balloon, QColor(255, 255, 255, 240), QColor(222, 104, 146), 1.2);

  QFont font(QString::fromUtf16(kPGothicFont));
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(150, 52, 90));
  p.drawText(box, Qt::AlignCenter, QStringLiteral(u"いらっしゃいませ！"));
}

void frame(QPainter& p, const QRectF& r) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 200), 1));
  p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
  p.setPen(QPen(kPlum, 1));
  p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace

namespace appArt {

QImage IconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(size / 48.0, size / 48.0);
  iconMark(p, size / 48.0);
  return image;
}

}  // namespace appArt

QImage TitlePicture() {
  using appArt::kTitleHeight;
  using appArt::kTitleWidth;
  QImage image(kTitleWidth, kTitleHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const QRectF all(0, 0, kTitleWidth, kTitleHeight);
  background(p, all);
  titleBlock(p);

  groundShadow(p, {72, 196}, 56, 6);
  groundShadow(p, {164, 192}, 30, 5);

  p.save();
  p.translate(6, 20);
  p.scale(2.8, 2.8);
  p.setClipRect(QRectF(0, 0, 48, 64.5));
  pltan::draw(p);
  p.restore();

  p.save();
  p.translate(128, 98);
  p.scale(1.5, 1.5);
  unyu::draw(p);
  p.restore();

  greeting(p);
  frame(p, all);
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : appArt::kIconSizes) icon.addPixmap(QPixmap::fromImage(appArt::IconImage(size)));
  return icon;
}
