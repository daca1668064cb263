/*
 * Draws Pelorin's artwork with QPainter paths and gradients: a 320 x 200 start-up picture and a
 * mark drawn in a 48-unit square. TitlePicture fills the picture in layers, each painted over the
 * last: background, title block, ground shadows, two sprites from builtinArt, the greeting
 * balloon, then the frame. The helpers work in the picture's own pixel coordinates, so their
 * numbers are tied to that size. IconMark pairs the 48-unit square with iconMark, and IconImage
 * and ProgramIcon both build on that pair, so the title block, icon images and window icon all
 * share one drawing.
 */
#include "app_art.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pelorin/playback/builtin_art.h"
#include "shared/fonts.h"
#include "shared/paint_kit.h"

namespace {

using paintKit::curve;
using paintKit::ellipsePath;
using paintKit::fillPath;
using paintKit::mirrored;
using paintKit::strokeLine;
using paintKit::strokePath;

// Shared colours: kPlum for the frame and subtitle, kPlumDark for the outlines of the mark and the
// title letters.
const QColor kPlum(126, 72, 146);
const QColor kPlumDark(80, 40, 96);
const QColor kRose(200, 56, 120);

// Five rounded petals around a golden centre; `line` is the outline width in the painter's units.
void sakuraFlower(QPainter& p, QPointF c, double r, double turn, double line,
                  const QColor& petals = QColor(255, 226, 236), const QColor& edge = QColor(222, 104, 146),
                  const QColor& centre = QColor(250, 196, 70)) {
  QPainterPath flower;
  for (int i = 0; i < 5; ++i) {
    // -pi/2 puts the first petal straight up, and the five petals are 72 degrees apart; `turn`
    // rotates the whole flower. With turn 0, petal 1 sits at -90 + 72 = -18 degrees.
    const double a = -std::numbers::pi / 2 + turn + i * 2 * std::numbers::pi / 5;
    const QPointF at = c + QPointF(r * 0.55 * std::cos(a), r * 0.55 * std::sin(a));
    QTransform t;
    t.translate(at.x(), at.y());
    // The rotation turns the petal's local -y axis, where the notch is cut, to point away from the
    // flower's centre.
    t.rotateRadians(a + std::numbers::pi / 2);
    // A notch at the petal's tip makes it read as sakura rather than as any flower.
    QPainterPath petal = ellipsePath(QPointF(0, 0), r * 0.5, r * 0.62);
    petal = petal.subtracted(ellipsePath(QPointF(0, -r * 0.7), r * 0.14, r * 0.16));
    // The petals are united into one path so the outline follows only the flower's outer edge, not
    // the overlaps between petals.
    flower = flower.united(t.map(petal));
  }
  fillPath(p, flower, petals, edge, line);
  // The centre disc is drawn after the petals so it covers their inner ends.
  fillPath(p, ellipsePath(c, r * 0.22, r * 0.22), centre);
}

// A single falling petal.
void petal(QPainter& p, QPointF c, double size, double angle, int alpha) {
  QPainterPath shape(QPointF(0, -size));
  // A teardrop that is symmetric about the y axis, running from (0, -size) to (0, size); the notch
  // is then cut at its top.
  shape.cubicTo(size * 0.9, -size * 0.6, size * 0.7, size * 0.7, 0, size);
  shape.cubicTo(-size * 0.7, size * 0.7, -size * 0.9, -size * 0.6, 0, -size);
  shape = shape.subtracted(ellipsePath(QPointF(0, -size * 1.05), size * 0.22, size * 0.3));
  QTransform t;
  t.translate(c.x(), c.y());
  t.rotate(angle);
  // `alpha` fades both the fill and the edge; `angle` is in degrees, as QTransform::rotate takes
  // it.
  fillPath(p, t.map(shape), QColor(255, 190, 212, alpha), QColor(230, 120, 160, alpha), 0.5);
}

// The mark of the program in a 48 x 48 square: the logo's speech bubble with its flower.
// `px` is the size of one unit in pixels, so outlines stay one pixel wide or more when small.
void iconMark(QPainter& p, double px) {
  // The outline is at least 1.6 units, or one pixel when units are smaller than that. A 16-pixel
  // icon has px = 1/3, so the line is 3 units; at 48 pixels it is 1.6.
  const double line = std::max(1.6, 1.0 / px);
  // The radii and the tail tip are moved in by half the line so the stroke's outer edge stays
  // inside the square.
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
  // The highlight is drawn only when a unit is at least 0.6 pixel, so from about 29-pixel icons
  // up.
  if (px >= 0.6) strokePath(p, curve({10, 13}, {15, 6.5}, {23, 5.5}), QColor(255, 255, 255, 110), 2.4);
  sakuraFlower(p, {24, 21.5}, 14.5, 0.0, std::max(0.8, 0.9 / px));
}


// Soft shadow on the ground under a character.
void groundShadow(QPainter& p, QPointF c, double rx, double ry) {
  QRadialGradient g(c, rx);
  g.setColorAt(0, QColor(126, 72, 146, 70));
  g.setColorAt(1, QColor(126, 72, 146, 0));
  p.save();
  p.translate(c);
  // QRadialGradient is circular, so the painter is squashed vertically around c to give an
  // elliptical falloff. For rx 56 and ry 6 the scale is about 0.107.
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
  // The opacity applies only to the corner flowers; restore() brings it back to full. Their width
  // 0 and transparent edge leave them without outlines.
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
  // Each row holds x, y, size, angle in degrees and alpha.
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
  // Centres the mark, the gap and the name as one group in the 176-pixel span from x 142. For a
  // name 120 wide: 142 + (176 - 156) / 2 = 152.
  const double left = 142 + (176 - (markSize + gap + nameWidth)) / 2;
  const double baseline = 54;

  p.save();
  p.translate(left, baseline - 29);
  // The 48-unit mark shrinks to 32 pixels, so iconMark gets px = 2/3 and still draws its
  // highlight.
  p.scale(markSize / 48, markSize / 48);
  // A thick white ring, drawn first, makes a halo around the mark.
  strokePath(p, ellipsePath({24, 21.5}, 22, 19), Qt::white, 5);
  iconMark(p, markSize / 48);
  p.restore();

  QPainterPath letters;
  letters.addText(QPointF(left + markSize + gap, baseline), nameFont, name);
  // Shadow, white rim, then the letters themselves.
  p.save();
  p.translate(1.5, 2);
  // The shadow is filled and stroked 4 wide so it spreads a little beyond the letters.
  fillPath(p, letters, QColor(86, 46, 104, 70), QColor(86, 46, 104, 70), 4);
  p.restore();
  // The white 5-wide stroke goes down before the fill, so only its outer half shows, as a rim.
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
  // The subtitle is centred on its own in the same 176-pixel span, whatever the title's width.
  const double subLeft = 142 + (176 - lineWidth) / 2;
  QPainterPath subPath;
  subPath.addText(QPointF(subLeft, baseline + 16), sub, line);
  strokePath(p, subPath, QColor(255, 255, 255, 220), 2.4);
  fillPath(p, subPath, kPlum);
  // Short dashes at each side of the subtitle, 6 to 18 pixels away from it.
  strokeLine(p, {subLeft - 18, baseline + 12.5}, {subLeft - 6, baseline + 12.5}, QColor(222, 104, 146), 1);
  strokeLine(p, {subLeft + lineWidth + 6, baseline + 12.5}, {subLeft + lineWidth + 18, baseline + 12.5},
             QColor(222, 104, 146), 1);
}

// ＰＬたん greets from a speech balloon, as she does in the viewer.
void greeting(QPainter& p) {
  const QRectF box(168, 94, 124, 34);
  QPainterPath balloon;
  balloon.addRoundedRect(box, 10, 10);
  // The tail points left, toward the small sprite below the balloon.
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
  // Two one-pixel rectangles on half-pixel lines: an inner white one and the plum border at the
  // very edge.
  p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
  p.setPen(QPen(kPlum, 1));
  p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace

namespace appArt {

programIcon::Mark IconMark() { return {48, iconMark}; }

QImage IconImage(int size) { return programIcon::image(IconMark(), size); }

}  // namespace appArt

QImage TitlePicture() {
  using appArt::kTitleHeight;
  using appArt::kTitleWidth;
  // A new QImage's pixels are not initialised; background() fills the whole rectangle first.
  QImage image(kTitleWidth, kTitleHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const QRectF all(0, 0, kTitleWidth, kTitleHeight);
  background(p, all);
  titleBlock(p);

  // The ground shadows go down before the sprites so they lie under their feet.
  groundShadow(p, {72, 196}, 56, 6);
  groundShadow(p, {164, 192}, 30, 5);

  p.save();
  p.translate(6, 20);
  p.scale(2.8, 2.8);
  // In the sprite's units the clip is 48 x 64.5, which the 2.8 scale makes about 134 x 181 pixels
  // at (6, 20).
  p.setClipRect(QRectF(0, 0, 48, 64.5));
  builtinArt::DrawSprite(p, 0);
  p.restore();

  p.save();
  p.translate(128, 98);
  p.scale(1.5, 1.5);
  builtinArt::DrawSprite(p, 10);
  p.restore();

  // The greeting goes over the sprites, and the frame last of all.
  greeting(p);
  frame(p, all);
  return image;
}

QIcon ProgramIcon() {
  return programIcon::icon(appArt::IconMark());
}
