/*
 * Draws the built-in character art with QPainter vector paths and turns it into images: a sheet of
 * sprite cells, and a logo picture with a matching mask. DrawSprite maps a sprite number to one of
 * two figures. pltan::draw stacks layers chosen by a Look, and unyu::creature draws the other
 * figure, calm or startled. BuiltInSpriteSheet moves and clips the painter to each cell in turn
 * before calling DrawSprite, so every drawing uses coordinates local to its own cell. LogoImage
 * and LogoMask each render logoArt again and split it at the same alpha threshold of 96, so the
 * two pictures line up pixel for pixel.
 */
#include "builtin_art.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <functional>

#include "shared/paint_kit.h"
#include <numbers>
#include <vector>

using namespace builtinArt;

namespace {

// Fill of the whole sheet, which shows wherever a cell draws nothing; the sheet is RGB32, so there
// is no transparency to fall back on.
const QColor kBackground(255, 248, 250);

// ---------------------------------------------------------------------------------------------
// Drawing helpers (coordinates inside one 48 x 64 cell)

using paintKit::curve;
using paintKit::ellipsePath;
using paintKit::fillPath;
using paintKit::mirrored;
using paintKit::roundPen;
using paintKit::strokeLine;
using paintKit::strokePath;

// Ten points spaced pi/5 apart alternate between the outer and inner radius, starting straight
// above c and then turning by turn radians. With y pointing down, rising angles run clockwise on
// screen, so i = 1 is an inner point 36 degrees clockwise of the top tip.
QPainterPath starPath(QPointF c, double outer, double inner, double turn = 0) {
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
  // Joins the tenth point, an inner one, back to the first tip.
  path.closeSubpath();
  return path;
}

// A four-pointed glint.
QPainterPath glintPath(QPointF c, double r) {
  // Starts at the top tip. Each quadTo uses the centre as its control point, so every edge bows
  // inwards and leaves four sharp tips.
  QPainterPath path(c + QPointF(0, -r));
  path.quadTo(c, c + QPointF(r, 0));
  path.quadTo(c, c + QPointF(0, r));
  path.quadTo(c, c + QPointF(-r, 0));
  path.quadTo(c, c + QPointF(0, -r));
  return path;
}

// The tip is at the top and the round bottom has radius 0.38 * height, with its lowest point at
// tip.y + height. For example, height 10 gives r = 3.8 and a circle centre 6.2 below the tip.
QPainterPath dropPath(QPointF tip, double height) {
  const double r = height * 0.38;
  const QPointF c(tip.x(), tip.y() + height - r);
  QPainterPath path(tip);
  path.cubicTo(tip + QPointF(r * 0.35, height * 0.3), c + QPointF(r, -r * 0.6), c + QPointF(r, 0));
  // Sweeps -180 degrees from the right side of the circle, through its bottom, to the left side,
  // closing the lower half between the two cubic sides.
  path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, -180);
  path.cubicTo(c + QPointF(-r, -r * 0.6), tip + QPointF(-r * 0.35, height * 0.3), tip);
  return path;
}

// A light blue drop with a small white highlight. The highlight sits left of the axis, at 0.66 of
// the height, inside the round part.
void sweatDrop(QPainter& p, QPointF tip, double height) {
  fillPath(p, dropPath(tip, height), QColor(168, 218, 255), QColor(64, 134, 206), 0.6);
  fillPath(p, ellipsePath(tip + QPointF(-height * 0.12, height * 0.66), height * 0.09, height * 0.13),
           Qt::white);
}

// Fills with the given colour, yellow by default, and always outlines in orange at width 0.4.
void glint(QPainter& p, QPointF c, double r, const QColor& fill = QColor(255, 216, 84)) {
  fillPath(p, glintPath(c, r), fill, QColor(220, 150, 30), 0.4);
}

// Five rounded petals around a golden centre.
void sakuraFlower(QPainter& p, QPointF c, double r, double turn = 0) {
  // Each petal is an ellipse built at the origin. It is rotated by its angle plus pi/2 so its long
  // axis points away from c, then moved out to 0.55 r.
  QPainterPath flower;
  for (int i = 0; i < 5; ++i) {
    const double a = -std::numbers::pi / 2 + turn + i * 2 * std::numbers::pi / 5;
    const QPointF at = c + QPointF(r * 0.55 * std::cos(a), r * 0.55 * std::sin(a));
    QPainterPath petal = ellipsePath(QPointF(0, 0), r * 0.5, r * 0.62);
    QTransform t;
    t.translate(at.x(), at.y());
    t.rotateRadians(a + std::numbers::pi / 2);
    // Uniting gives one outline, so fillPath strokes only the outer contour and no lines show
    // where petals overlap.
    flower = flower.united(t.map(petal));
  }
  fillPath(p, flower, QColor(255, 226, 236), QColor(222, 104, 146), 0.55);
  // The centre is drawn after the petals so it sits on top of them.
  fillPath(p, ellipsePath(c, r * 0.22, r * 0.22), QColor(250, 196, 70));
}

// ---------------------------------------------------------------------------------------------
// ＰＬたん: a girl with cherry-pink hair in a bob and two tails tied with sakura flowers,
// green eyes, a white round collar and a plum jumper with a yellow ribbon.

namespace pltan {

// Palette shared by all ＰＬたん drawing in this namespace.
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

// Both eyes sit 5.6 to either side of x = 24, and the mouth sits on that same line, so left and
// right parts mirror each other about it.
const QPointF kEyeLeft(18.4, 32.2);
const QPointF kEyeRight(29.6, 32.2);
const QPointF kMouthAt(24, 39.2);

// Happy, Closed and Squeezed have no case of their own in eyes() and are drawn by closedEye.
enum class Eyes { Open, Shy, Wide, Worried, Down, Happy, Closed, Angry, Smug, Squeezed, Dizzy };
enum class Brows { Normal, Raised, Worried, Angry, Relaxed, Smug };
enum class Mouth { Smile, Wavy, Oh, Frown, Grin, Flat, Shout, Smirk, Wail };

// Each mark is its own power of two. They combine with | in Look::marks, and marks() tests each
// bit on its own.
enum Mark : unsigned {
  kBlush = 1,
  kShyLines = 2,
  kSurprise = 4,
  kSweat = 8,
  kGloom = 16,
  kSparkle = 32,
  kAnger = 64,
  kTears = 128,
  kThinking = 256,
  kStars = 512,
  kColdSweat = 1024,
};

// One facial expression; the defaults are open eyes, normal brows, a smile and no marks.
struct Look {
  Eyes eyes = Eyes::Open;
  Brows brows = Brows::Normal;
  Mouth mouth = Mouth::Smile;
  unsigned marks = 0;
};

// Drawn first, so the body, face and front hair all cover it.
void backHair(QPainter& p) {
  // The two tails, hanging from the sakura ties and curling outwards at their ends.
  QPainterPath tail(QPointF(11.5, 20));
  tail.cubicTo(5.5, 24, 1.5, 33, 2.5, 43);
  tail.cubicTo(3.2, 50, 5.5, 54, 4.5, 58.5);
  tail.cubicTo(8.5, 55, 10.2, 49, 9.6, 42);
  tail.cubicTo(9.2, 35, 10.5, 28, 14, 23.5);
  tail.closeSubpath();
  // The gradient runs in cell coordinates from y 20 to 58, so both tails shade the same way from
  // top to bottom.
  for (const QPainterPath& t : {tail, mirrored(tail)}) {
    QLinearGradient shade(0, 20, 0, 58);
    shade.setColorAt(0, kHair);
    shade.setColorAt(1, kHairDark);
    fillPath(p, t, shade, kHairLine, 0.7);
  }
  strokePath(p, curve({6.5, 30}, {4.5, 40}, {6.6, 50}), kHairLine, 0.45);
  strokePath(p, mirrored(curve({6.5, 30}, {4.5, 40}, {6.6, 50})), kHairLine, 0.45);

  // The bob behind the face.
  QPainterPath bob(QPointF(11, 24));
  // The rear mass of the bob; its lower edge at y 45 to 47.5 peeks out below the face and side
  // locks.
  bob.cubicTo(9.5, 6, 38.5, 6, 37, 24);
  bob.cubicTo(37.5, 33, 39, 40, 37, 45);
  bob.quadTo(24, 47.5, 11, 45);
  bob.cubicTo(9, 40, 10.5, 33, 11, 24);
  fillPath(p, bob, kHairDark, kHairLine, 0.7);
}

// Drawn before the face, so the chin covers the top of the neck.
void body(QPainter& p) {
  // Neck.
  QPainterPath neck(QPointF(20.5, 39));
  neck.lineTo(27.5, 39);
  neck.lineTo(27.8, 48);
  neck.lineTo(20.2, 48);
  neck.closeSubpath();
  fillPath(p, neck, kSkin, kSkinLine, 0.5);
  // A shaded band at the top of the neck, giving the chin a cast shadow.
  QPainterPath shadow(QPointF(20.6, 41.5));
  shadow.quadTo(24, 46, 27.4, 41.5);
  shadow.lineTo(27.4, 39);
  shadow.lineTo(20.6, 39);
  shadow.closeSubpath();
  fillPath(p, shadow, kSkinShade);

  // Shoulders and jumper.
  QPainterPath torso(QPointF(5.5, 64.5));
  torso.cubicTo(6, 56, 8.5, 50.5, 17, 47.2);
  torso.lineTo(31, 47.2);
  torso.cubicTo(39.5, 50.5, 42, 56, 42.5, 64.5);
  torso.closeSubpath();
  QLinearGradient jumper(0, 47, 0, 64);
  jumper.setColorAt(0, kJumper);
  jumper.setColorAt(1, kJumperDark);
  fillPath(p, torso, jumper, kJumperDark, 0.7);
  strokePath(p, curve({12.5, 56}, {13.5, 60}, {13, 64.5}), kJumperDark, 0.6);
  strokePath(p, curve({35.5, 56}, {34.5, 60}, {35, 64.5}), kJumperDark, 0.6);

  // Blouse front and round collar.
  QPainterPath front(QPointF(19.5, 47.2));
  front.lineTo(28.5, 47.2);
  front.lineTo(24, 60);
  front.closeSubpath();
  fillPath(p, front, kCollar, kCollarLine, 0.5);
  QPainterPath collar(QPointF(24, 48.5));
  collar.cubicTo(21, 47.5, 17, 46.5, 15, 48.2);
  collar.cubicTo(14, 51.5, 17.5, 54.5, 22.5, 53.2);
  collar.closeSubpath();
  for (const QPainterPath& c : {collar, mirrored(collar)}) fillPath(p, c, kCollar, kCollarLine, 0.6);

  // Ribbon at the collar.
  QPainterPath loop(QPointF(24, 50.9));
  loop.cubicTo(22.6, 49.0, 20.2, 49.2, 20.4, 50.9);
  loop.cubicTo(20.6, 52.6, 22.6, 52.6, 24, 50.9);
  for (const QPainterPath& l : {loop, mirrored(loop)}) fillPath(p, l, kRibbon, kRibbonLine, 0.5);
  // Each ribbon tail is drawn twice, first wide in the dark line colour and then narrower in
  // yellow, so it comes out as an outlined stroke.
  strokeLine(p, {23.6, 51.4}, {22.6, 55.0}, kRibbonLine, 1.3);
  strokeLine(p, {24.4, 51.4}, {25.4, 55.0}, kRibbonLine, 1.3);
  strokeLine(p, {23.6, 51.4}, {22.6, 55.0}, kRibbon, 0.6);
  strokeLine(p, {24.4, 51.4}, {25.4, 55.0}, kRibbon, 0.6);
  // The knot is a slightly darker yellow, drawn last over the inner ends of both loops and tails.
  fillPath(p, ellipsePath({24, 50.9}, 0.9, 0.9), kRibbon.darker(110), kRibbonLine, 0.45);
}

// Shared by face() and the gloom mark, which clips to it so its shading stays inside the face.
QPainterPath facePath() {
  QPainterPath face(QPointF(12.6, 25));
  face.cubicTo(12.4, 33.5, 16.5, 41.5, 24, 43.6);
  face.cubicTo(31.5, 41.5, 35.6, 33.5, 35.4, 25);
  face.cubicTo(35.4, 12, 12.6, 12, 12.6, 25);
  return face;
}

void face(QPainter& p) { fillPath(p, facePath(), kSkin, kSkinLine, 0.7); }

// With all defaults, openEye draws the plain open eye; each field shifts that one shape.
struct OpenEye {
  double lidDrop = 0;     // the upper lid comes down by this much
  double innerDrop = 0;   // > 0 the inner corner sinks (anger), < 0 it rises (worry)
  QPointF look{0, 0};     // where the iris looks
  double irisScale = 1;
  double whiteScale = 1;
  bool wet = false;
};

// side is -1 for the left eye and +1 for the right; multiplying x offsets by outer or inner
// mirrors the eye. The white is an ellipse cut by the region below the lid curve, so the lid trims
// its top, and the iris is clipped to that white. For example, lidDrop 2.0 lowers the lid top by
// 3.0 and both corners by 1.6.
void openEye(QPainter& p, QPointF c, int side, const OpenEye& e) {
  const double outer = side;  // -1 for the eye on the left of the picture
  const double inner = -side;
  // A positive innerDrop sinks the inner corner by its full amount while raising the outer corner
  // by 0.4 of it, which tilts the lid.
  const QPointF lidOuter = c + QPointF(outer * 3.4, -1.4 + e.lidDrop * 0.8 - e.innerDrop * 0.4);
  const QPointF lidInner = c + QPointF(inner * 3.1, -2.0 + e.lidDrop * 0.8 + e.innerDrop);
  const QPointF lidTop = c + QPointF(outer * 0.3, -5.0 * e.whiteScale + e.lidDrop * 1.5 + e.innerDrop * 0.3);

  QPainterPath lid(lidOuter);
  lid.quadTo(lidTop, lidInner);
  // Closes the lid curve down to 6 below the centre at both sides, making the area the white may
  // occupy.
  QPainterPath below = lid;
  below.lineTo(c + QPointF(inner * 4.5, 6));
  below.lineTo(c + QPointF(outer * 4.5, 6));
  below.closeSubpath();
  const QPainterPath white =
      ellipsePath(c + QPointF(0, 0.4), 3.0 * e.whiteScale, 3.7 * e.whiteScale).intersected(below);

  fillPath(p, white, Qt::white);
  // save and restore keep the white's clip from applying to the lash lines drawn afterwards.
  p.save();
  p.setClipPath(white, Qt::IntersectClip);
  // The iris sits 0.8 below the centre plus the look offset. Its gradient runs from dark at the
  // top to light at the bottom over 6 units.
  const QPointF irisAt = c + e.look + QPointF(0, 0.8);
  QLinearGradient iris(irisAt + QPointF(0, -3), irisAt + QPointF(0, 3));
  iris.setColorAt(0, QColor(16, 70, 60));
  iris.setColorAt(0.5, QColor(36, 138, 110));
  iris.setColorAt(1, QColor(150, 226, 170));
  fillPath(p, ellipsePath(irisAt, 2.35 * e.irisScale, 3.05 * e.irisScale), iris);
  fillPath(p, ellipsePath(irisAt + QPointF(0, 0.1), 1.05 * e.irisScale, 1.5 * e.irisScale), QColor(12, 40, 34));
  // Highlight offsets scale with irisScale but their radii do not, so a small iris keeps
  // highlights of the same size.
  fillPath(p, ellipsePath(irisAt + QPointF(-0.8, -1.2) * e.irisScale, 0.95, 0.95), Qt::white);
  fillPath(p, ellipsePath(irisAt + QPointF(0.9, 1.4) * e.irisScale, 0.45, 0.45), Qt::white);
  // A wet eye gets a third highlight and a pale blue line along the bottom, both still clipped to
  // the white.
  if (e.wet) {
    fillPath(p, ellipsePath(irisAt + QPointF(0.7, -1.5), 0.6, 0.6), Qt::white);
    strokePath(p, curve(c + QPointF(-2.5, 2.6), c + QPointF(0, 4.4), c + QPointF(2.5, 2.6)), QColor(170, 226, 255), 1.0);
  }
  p.restore();

  // Drawn after restore, so the lash lies over the top edge of the white, with a short flick out
  // from the outer corner.
  strokePath(p, lid, kLash, 1.45);
  strokeLine(p, lidOuter, lidOuter + QPointF(outer * 1.0, 0.8), kLash, 0.9);
  // The lower lash line follows whiteScale, so wide eyes push it down.
  strokeLine(p, c + QPointF(-1.2, 4.0 * e.whiteScale), c + QPointF(1.3, 3.85 * e.whiteScale), QColor(170, 110, 120), 0.5);
}

// Happy and Squeezed have their own shapes; any other value gets the calm downward curve with two
// lashes on the outer side.
void closedEye(QPainter& p, QPointF c, int side, Eyes kind) {
  const double outer = side;
  switch (kind) {
    case Eyes::Happy:  // ^
      strokePath(p, curve(c + QPointF(-3.1, 1.6), c + QPointF(0, -3.8), c + QPointF(3.1, 1.6)), kLash, 1.45);
      return;
    case Eyes::Squeezed: {  // > <
      QPainterPath v(c + QPointF(-outer * 3.0, -2.6));
      v.lineTo(c + QPointF(outer * 2.4, 0.2));
      v.lineTo(c + QPointF(-outer * 3.0, 2.6));
      strokePath(p, v, kLash, 1.4);
      return;
    }
    default:  // calm: a gentle downward curve with lashes
      strokePath(p, curve(c + QPointF(-3.2, 0.4), c + QPointF(0, 3.2), c + QPointF(3.2, 0.4)), kLash, 1.35);
      strokeLine(p, c + QPointF(outer * 2.9, 1.1), c + QPointF(outer * 3.9, 2.0), kLash, 0.8);
      strokeLine(p, c + QPointF(outer * 1.6, 2.0), c + QPointF(outer * 2.1, 3.1), kLash, 0.7);
      return;
  }
}

// The spiral has 81 points covering 1.8 turns, with the radius growing from 0.3 to 2.6 and a
// vertical stretch of 1.1. side sets its turning direction, so the two eyes mirror.
void dizzyEye(QPainter& p, QPointF c, int side) {
  fillPath(p, ellipsePath(c + QPointF(0, 0.4), 3.1, 3.5), Qt::white, kLash, 0.8);
  QPainterPath spiral;
  for (int i = 0; i <= 80; ++i) {
    const double t = i / 80.0;
    const double a = side * t * 1.8 * 2 * std::numbers::pi;
    const double r = 0.3 + 2.3 * t;
    const QPointF q = c + QPointF(r * std::cos(a), 0.4 + r * 1.1 * std::sin(a));
    if (i == 0)
      spiral.moveTo(q);
    else
      spiral.lineTo(q);
  }
  strokePath(p, spiral, QColor(30, 100, 80), 0.85);
}

// Draws the left eye (-1), then the right (+1). The designated initialisers set only the named
// fields and leave the rest at the OpenEye defaults.
void eyes(QPainter& p, Eyes kind) {
  for (int side : {-1, 1}) {
    const QPointF c = side < 0 ? kEyeLeft : kEyeRight;
    switch (kind) {
      case Eyes::Open: openEye(p, c, side, {}); break;
      case Eyes::Shy: openEye(p, c, side, {.lidDrop = 0.9, .look = {-1.0, 0.5}, .wet = true}); break;
      case Eyes::Wide: openEye(p, c, side, {.lidDrop = -0.3, .irisScale = 0.62, .whiteScale = 1.12}); break;
      case Eyes::Worried: openEye(p, c, side, {.lidDrop = 0.3, .innerDrop = -1.1, .look = {0, 0.3}}); break;
      case Eyes::Down: openEye(p, c, side, {.lidDrop = 2.0, .innerDrop = -0.9, .look = {0, 1.1}, .wet = true}); break;
      case Eyes::Angry: openEye(p, c, side, {.lidDrop = 0.9, .innerDrop = 1.8, .irisScale = 0.9}); break;
      case Eyes::Smug: openEye(p, c, side, {.lidDrop = 2.5, .innerDrop = 0.2, .look = {1.1, 0.5}}); break;
      case Eyes::Dizzy: dizzyEye(p, c, side); break;
      default: closedEye(p, c, side, kind); break;
    }
  }
}

// Brows sit 6 above each eye centre. in is +1 for the left eye, so an x of in * 2.6 always points
// towards the nose.
void brows(QPainter& p, Brows kind) {
  for (int side : {-1, 1}) {
    const QPointF c = (side < 0 ? kEyeLeft : kEyeRight) + QPointF(0, -6.0);
    const double in = -side;  // towards the nose
    QPointF a, m, b;          // outer end, middle, inner end
    switch (kind) {
      case Brows::Normal: a = {-in * 2.8, 0.6}; m = {0, -0.6}; b = {in * 2.6, 0.1}; break;
      case Brows::Raised: a = {-in * 2.8, -0.3}; m = {0, -2.0}; b = {in * 2.6, -0.9}; break;
      case Brows::Worried: a = {-in * 2.8, 0.7}; m = {in * 0.4, 0.2}; b = {in * 2.6, -1.6}; break;
      case Brows::Angry: a = {-in * 2.8, -1.1}; m = {0, -0.2}; b = {in * 2.6, 1.6}; break;
      case Brows::Relaxed: a = {-in * 2.8, 0.4}; m = {0, -0.3}; b = {in * 2.6, 0.4}; break;
      // The only lopsided case: the right brow arches high while the left stays low and flat.
      case Brows::Smug:
        if (side > 0) {
          a = {-in * 2.8, -1.0}; m = {0, -2.0}; b = {in * 2.6, -0.6};
        } else {
          a = {-in * 2.8, 0.8}; m = {0, 0.4}; b = {in * 2.6, 0.9};
        }
        break;
    }
    strokePath(p, curve(c + a, c + m, c + b), kBrow, 0.95);
  }
}

// Every Mouth value has a case; all shapes are placed relative to kMouthAt.
void mouth(QPainter& p, Mouth kind) {
  const QPointF m = kMouthAt;
  switch (kind) {
    case Mouth::Smile:
      strokePath(p, curve(m + QPointF(-2.4, -0.5), m + QPointF(0, 1.9), m + QPointF(2.4, -0.5)), kMouthLine, 0.85);
      return;
    case Mouth::Wavy: {
      QPainterPath w(m + QPointF(-2.6, 0.2));
      w.quadTo(m + QPointF(-1.7, -1.0), m + QPointF(-0.9, 0.2));
      w.quadTo(m + QPointF(0, 1.2), m + QPointF(0.9, 0.2));
      w.quadTo(m + QPointF(1.7, -1.0), m + QPointF(2.6, 0.2));
      strokePath(p, w, kMouthLine, 0.8);
      return;
    }
    case Mouth::Oh:
      fillPath(p, ellipsePath(m + QPointF(0, 0.6), 1.5, 1.9), kMouth, kMouthLine, 0.7);
      fillPath(p, ellipsePath(m + QPointF(0, 1.5), 0.9, 0.6), QColor(236, 130, 138));
      return;
    case Mouth::Frown:
      strokePath(p, curve(m + QPointF(-2.2, 1.0), m + QPointF(0, -1.0), m + QPointF(2.2, 1.0)), kMouthLine, 0.85);
      return;
    case Mouth::Grin: {
      QPainterPath open(m + QPointF(-3.0, -0.8));
      open.quadTo(m + QPointF(0, -0.2), m + QPointF(3.0, -0.8));
      open.quadTo(m + QPointF(2.4, 3.6), m + QPointF(0, 3.7));
      open.quadTo(m + QPointF(-2.4, 3.6), m + QPointF(-3.0, -0.8));
      fillPath(p, open, kMouth, kMouthLine, 0.7);
      p.save();
      // Clipping to the opening keeps only the top of the tongue ellipse visible inside the grin.
      p.setClipPath(open);
      fillPath(p, ellipsePath(m + QPointF(0, 3.4), 1.9, 1.3), QColor(246, 142, 150));
      p.restore();
      return;
    }
    case Mouth::Flat:
      strokeLine(p, m + QPointF(-1.7, 0.4), m + QPointF(1.7, 0.4), kMouthLine, 0.8);
      return;
    case Mouth::Shout: {
      QPainterPath open(m + QPointF(-2.7, -0.4));
      open.lineTo(m + QPointF(2.7, -0.4));
      open.quadTo(m + QPointF(2.2, 3.2), m + QPointF(0, 3.2));
      open.quadTo(m + QPointF(-2.2, 3.2), m + QPointF(-2.7, -0.4));
      fillPath(p, open, kMouth, kMouthLine, 0.7);
      // A white line across the top of the open mouth shows teeth.
      strokeLine(p, m + QPointF(-2.1, 0.2), m + QPointF(2.1, 0.2), Qt::white, 0.8);
      return;
    }
    case Mouth::Smirk:
      strokePath(p, curve(m + QPointF(-2.2, 0.4), m + QPointF(0.6, 1.4), m + QPointF(2.6, -1.0)), kMouthLine, 0.85);
      return;
    case Mouth::Wail: {
      QPainterPath open(m + QPointF(-2.8, 0.6));
      open.quadTo(m + QPointF(-1.4, -0.8), m + QPointF(0, 0.1));
      open.quadTo(m + QPointF(1.4, -0.8), m + QPointF(2.8, 0.6));
      open.quadTo(m + QPointF(0, 4.2), m + QPointF(-2.8, 0.6));
      fillPath(p, open, kMouth, kMouthLine, 0.7);
      return;
    }
  }
}

// Drawn after the eyes and mouth, so the bangs cover the top of the face. The brows come after it
// in draw(), so they show over the bangs. The path is a dome followed by a zigzag back along its
// lower edge, alternating strand tips and notches.
void frontHair(QPainter& p) {
  // Bangs: a cap over the head whose lower edge falls in pointed strands.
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
  fillPath(p, bangs, shade, kHairLine, 0.7);

  // Side locks framing the face.
  QPainterPath lock(QPointF(12.2, 21));
  lock.cubicTo(10.2, 28, 10.6, 36, 12.4, 42.5);
  lock.quadTo(13.6, 36, 15.4, 30.5);
  lock.quadTo(14.6, 25.5, 14.8, 21);
  lock.closeSubpath();
  for (const QPainterPath& l : {lock, mirrored(lock)}) fillPath(p, l, kHair, kHairLine, 0.6);

  // Sheen on the crown.
  strokePath(p, curve({16.2, 13.6}, {20, 10.6}, {23.4, 10.8}), kHairLight, 1.3);
  strokePath(p, curve({26.6, 11.2}, {29.4, 11.6}, {31.4, 13.6}), kHairLight, 1.1);
  // Strand lines.
  strokePath(p, curve({20.5, 12.5}, {19.8, 17}, {18.6, 23}), kHairDark, 0.45);
  strokePath(p, curve({27.2, 12.5}, {27.8, 16.5}, {28.6, 22}), kHairDark, 0.45);

  // Sakura flowers tying the tails.
  sakuraFlower(p, {11.4, 20.2}, 3.6, 0.2);
  sakuraFlower(p, {36.6, 20.2}, 3.6, -0.2);
}

// Two radial spots that fade to transparent, with a peak alpha of 170 * strength; 1.3 gives 221
// and 0.9 gives 153.
void blush(QPainter& p, double strength) {
  for (double x : {16.0, 32.0}) {
    QRadialGradient g(QPointF(x, 36.6), 3.6);
    g.setColorAt(0, QColor(255, 120, 140, static_cast<int>(170 * strength)));
    g.setColorAt(1, QColor(255, 120, 140, 0));
    fillPath(p, ellipsePath({x, 36.6}, 3.8, 2.3), g);
  }
}

// Each bit is tested on its own and drawn in a fixed order, so later marks cover earlier ones. Shy
// lines also make the blush stronger, 1.3 instead of 0.9.
void marks(QPainter& p, unsigned m) {
  if (m & kBlush) blush(p, (m & kShyLines) ? 1.3 : 0.9);
  if (m & kShyLines)
    for (double x : {14.6, 30.6})
      for (int i = 0; i < 3; ++i)
        strokeLine(p, {x + i * 1.3, 37.6}, {x + i * 1.3 + 1.0, 35.6}, QColor(226, 84, 110), 0.55);
  // A stream runs down from below each eye, drawn wide in blue with a thin light line on top, and
  // a drop flies out on each side.
  if (m & kTears) {
    for (int side : {-1, 1}) {
      const QPointF c = side < 0 ? kEyeLeft : kEyeRight;
      QPainterPath stream(c + QPointF(side * 1.6, 2.4));
      stream.cubicTo(c + QPointF(side * 2.6, 5.5), c + QPointF(side * 1.2, 8.5), c + QPointF(side * 2.4, 11.0));
      strokePath(p, stream, QColor(120, 190, 255, 220), 1.6);
      strokePath(p, stream, QColor(220, 240, 255, 220), 0.5);
    }
    fillPath(p, dropPath({8.2, 33.5}, 3.2), QColor(168, 218, 255), QColor(64, 134, 206), 0.5);
    fillPath(p, dropPath({39.8, 35.0}, 3.2), QColor(168, 218, 255), QColor(64, 134, 206), 0.5);
  }
  if (m & kSweat) sweatDrop(p, {37.8, 21.5}, 5.6);
  if (m & kColdSweat) {
    sweatDrop(p, {38.4, 24}, 4.6);
    sweatDrop(p, {41.6, 29.5}, 3.4);
  }
  // A translucent purple wash, clipped to the face, fades out by y 30. Every x in the list leaves
  // remainder 2 when divided by 3, so all five lines run from y 13.5 to 19.5.
  if (m & kGloom) {
    p.save();
    p.setClipPath(facePath(), Qt::IntersectClip);
    QLinearGradient g(0, 14, 0, 30);
    g.setColorAt(0, QColor(110, 90, 170, 70));
    g.setColorAt(1, QColor(110, 90, 170, 0));
    p.fillRect(QRectF(12, 14, 24, 16), g);
    p.restore();
    for (double x : {17.0, 20.0, 23.0, 26.0, 29.0})
      strokeLine(p, {x, 13.5}, {x, 17.5 + std::fmod(x, 3.0)}, QColor(80, 60, 140, 200), 0.6);
  }
  // Three glints of falling size around the head.
  if (m & kSparkle) {
    glint(p, {41.5, 10.5}, 3.2);
    glint(p, {6.5, 13.0}, 2.2);
    glint(p, {44.0, 18.0}, 1.5);
  }
  // A tapered bar and a dot make the mark at the upper right.
  if (m & kSurprise) {
    // "!" with a burst of short lines.
    const QColor red(226, 56, 70);
    QPainterPath bar(QPointF(39.8, 4.2));
    bar.lineTo(42.2, 4.2);
    bar.lineTo(41.4, 10.2);
    bar.lineTo(40.6, 10.2);
    bar.closeSubpath();
    fillPath(p, bar, red, red, 0.4);
    fillPath(p, ellipsePath({41.0, 12.2}, 0.9, 0.9), red);
    strokeLine(p, {36.2, 6.2}, {37.6, 8.0}, red, 0.7);
    strokeLine(p, {45.8, 6.2}, {44.4, 8.0}, red, 0.7);
    strokeLine(p, {35.6, 10.8}, {37.4, 11.0}, red, 0.7);
  }
  // Four curves, one per quadrant around c. Each runs from (s, g) through (g, g) to (g, s) with s
  // 2.9 and g 1.1, so their bends face the centre.
  if (m & kAnger) {
    const QColor red(224, 40, 52);
    const QPointF c(38.2, 12.4);
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        const double s = 2.9, g = 1.1;
        strokePath(p, curve(c + QPointF(sx * s, sy * g), c + QPointF(sx * g, sy * g), c + QPointF(sx * g, sy * s)), red, 0.9);
      }
  }
  // Two small bubbles rise to a cloud holding three dots.
  if (m & kThinking) {
    fillPath(p, ellipsePath({37.4, 13.0}, 0.9, 0.9), Qt::white, QColor(120, 100, 150), 0.6);
    fillPath(p, ellipsePath({39.6, 9.6}, 1.3, 1.3), Qt::white, QColor(120, 100, 150), 0.6);
    QPainterPath cloud = ellipsePath({42.6, 4.6}, 3.6, 2.7);
    fillPath(p, cloud, Qt::white, QColor(120, 100, 150), 0.7);
    for (double x : {41.2, 42.6, 44.0}) fillPath(p, ellipsePath({x, 4.7}, 0.4, 0.4), QColor(120, 100, 150));
  }
  // A faint gold ring above the head with three stars, each turned differently.
  if (m & kStars) {
    QPainterPath orbit = ellipsePath({24, 9.5}, 13.5, 3.2);
    strokePath(p, orbit, QColor(255, 210, 90, 150), 0.6);
    fillPath(p, starPath({12.0, 9.0}, 2.6, 1.1), QColor(255, 220, 70), QColor(210, 150, 20), 0.45);
    fillPath(p, starPath({33.5, 12.0}, 2.2, 0.9, 0.3), QColor(255, 220, 70), QColor(210, 150, 20), 0.45);
    fillPath(p, starPath({27.0, 6.2}, 1.6, 0.7, 0.6), QColor(255, 220, 70), QColor(210, 150, 20), 0.4);
  }
}

// The order matters: each later layer covers the ones before it, and the brows come after the
// front hair so the bangs don't hide them.
void draw(QPainter& p, const Look& look) {
  backHair(p);
  body(p);
  face(p);
  eyes(p, look.eyes);
  mouth(p, look.mouth);
  frontHair(p);
  brows(p, look.brows);
  marks(p, look.marks);
}

}  // namespace pltan

// ---------------------------------------------------------------------------------------------
// うにゅうモドキ: a round sky-blue creature with little ears, a cream belly and a curly antenna
// with a star at its tip. He keeps to the lower 48 x 48 of his cell.

namespace unyu {

const QColor kBody(170, 204, 248);
const QColor kBodyDark(120, 160, 226);
const QColor kLine(56, 82, 150);
const QColor kBelly(238, 246, 255);
const QColor kEar(255, 178, 196);

// Draws back to front: feet, antenna, ears, body with belly, arms, cheeks, face. startled changes
// the antenna, ears, arms and face.
void creature(QPainter& p, bool startled) {
  // Feet.
  for (double x : {17.0, 31.0}) fillPath(p, ellipsePath({x, 59.2}, 4.4, 2.6), kBodyDark, kLine, 0.7);

  // Antenna, straight up and quivering when startled.
  QPainterPath antenna(QPointF(24, 33));
  QPointF tip;
  // Startled, the antenna stands straight up with a larger, unturned star. Otherwise it curls
  // right to a smaller star turned by 0.25.
  if (startled) {
    antenna.cubicTo(23.2, 29, 24.8, 25, 24, 21.5);
    tip = {24, 20.2};
  } else {
    antenna.cubicTo(23.6, 28.5, 28.6, 27.8, 30.2, 23.2);
    tip = {30.8, 21.0};
  }
  strokePath(p, antenna, kLine, 1.0);
  fillPath(p, starPath(tip, startled ? 3.6 : 3.0, startled ? 1.5 : 1.3, startled ? 0 : 0.25),
           QColor(255, 222, 80), QColor(206, 146, 20), 0.6);
  // Short red lines around the star mark the startle.
  if (startled) {
    const QColor red(226, 56, 70);
    strokeLine(p, {18.4, 19.0}, {20.0, 21.0}, red, 0.8);
    strokeLine(p, {29.6, 19.0}, {28.0, 21.0}, red, 0.8);
    strokeLine(p, {17.6, 23.4}, {19.8, 23.6}, red, 0.8);
    strokeLine(p, {30.4, 23.4}, {28.2, 23.6}, red, 0.8);
  }

  // Ears.
  QPainterPath ear(QPointF(11.5, 40));
  ear.quadTo(8.8, 31.5, 10.4, 28.8);
  ear.quadTo(14.6, 30.0, 18.5, 34.5);
  ear.closeSubpath();
  QPainterPath inner(QPointF(12.6, 37.5));
  inner.quadTo(11.0, 33.0, 11.6, 31.0);
  inner.quadTo(14.0, 32.0, 16.2, 34.8);
  inner.closeSubpath();
  if (startled) {
    // Translating to the pivot, rotating and translating back turns the ears up by 14 degrees
    // about (10.4, 34). The mirrored pair is made from the rotated ears.
    const QTransform up = QTransform().translate(10.4, 34).rotate(-14).translate(-10.4, -34);
    ear = up.map(ear);
    inner = up.map(inner);
  }
  for (const auto& [e, i] : {std::pair{ear, inner}, std::pair{mirrored(ear), mirrored(inner)}}) {
    fillPath(p, e, kBody, kLine, 0.8);
    fillPath(p, i, kEar);
  }

  // Body.
  QRadialGradient shade(QPointF(20, 38), 20);
  shade.setColorAt(0, kBody.lighter(110));
  shade.setColorAt(0.7, kBody);
  shade.setColorAt(1, kBodyDark);
  const QPainterPath round = ellipsePath({24, 45.5}, 16.0, 13.6);
  fillPath(p, round, shade, kLine, 0.9);
  p.save();
  // The belly is clipped to the body, so only its upper part shows inside the round outline.
  p.setClipPath(round);
  fillPath(p, ellipsePath({24, 53.5}, 9.6, 7.4), kBelly);
  p.restore();
  fillPath(p, ellipsePath({16.0, 37.6}, 2.6, 1.4), QColor(255, 255, 255, 150));

  // Little arms.
  if (startled) {
    strokePath(p, curve({9.0, 45.0}, {5.0, 42.0}, {5.2, 37.6}), kLine, 2.8);
    strokePath(p, curve({9.0, 45.0}, {5.0, 42.0}, {5.2, 37.6}), kBody, 1.6);
    strokePath(p, curve({39.0, 45.0}, {43.0, 42.0}, {42.8, 37.6}), kLine, 2.8);
    strokePath(p, curve({39.0, 45.0}, {43.0, 42.0}, {42.8, 37.6}), kBody, 1.6);
  } else {
    strokePath(p, curve({9.2, 48.0}, {6.6, 50.0}, {7.4, 52.8}), kLine, 2.8);
    strokePath(p, curve({9.2, 48.0}, {6.6, 50.0}, {7.4, 52.8}), kBody, 1.6);
    strokePath(p, curve({38.8, 48.0}, {41.4, 50.0}, {40.6, 52.8}), kLine, 2.8);
    strokePath(p, curve({38.8, 48.0}, {41.4, 50.0}, {40.6, 52.8}), kBody, 1.6);
  }

  // Cheeks.
  for (double x : {13.8, 34.2}) {
    QRadialGradient g(QPointF(x, 47.4), 2.8);
    g.setColorAt(0, QColor(255, 130, 160, 200));
    g.setColorAt(1, QColor(255, 130, 160, 0));
    fillPath(p, ellipsePath({x, 47.4}, 3.0, 2.0), g);
  }

  // Face.
  const QColor ink(26, 30, 60);
  // Startled, the eyes become large whites with small pupils and the mouth becomes an open oval;
  // calm, they are dark ovals with a highlight and a w-shaped mouth.
  if (startled) {
    for (double x : {18.4, 29.6}) {
      fillPath(p, ellipsePath({x, 42.0}, 3.5, 3.8), Qt::white, ink, 0.8);
      fillPath(p, ellipsePath({x, 42.3}, 1.1, 1.2), ink);
    }
    fillPath(p, ellipsePath({24, 48.8}, 1.5, 1.9), QColor(190, 60, 80), ink, 0.6);
  } else {
    for (double x : {18.4, 29.6}) {
      fillPath(p, ellipsePath({x, 42.4}, 1.45, 2.1), ink);
      fillPath(p, ellipsePath({x - 0.4, 41.5}, 0.55, 0.6), Qt::white);
    }
    QPainterPath w(QPointF(21.4, 46.6));
    w.quadTo(22.0, 48.8, 24, 47.3);
    w.quadTo(26.0, 48.8, 26.6, 46.6);
    strokePath(p, w, ink, 0.8);
  }
}

}  // namespace unyu

}  // namespace

namespace builtinArt {

// Sprites 0 to 9 and 12 are expressions of ＰＬたん, 10 is the calm creature and 11 the startled one.
// Any other number draws nothing, leaving the cell background.
void DrawSprite(QPainter& p, int sprite) {
  using namespace pltan;
  switch (sprite) {
    case 0: draw(p, {Eyes::Open, Brows::Normal, Mouth::Smile, 0}); break;
    case 1: draw(p, {Eyes::Shy, Brows::Worried, Mouth::Wavy, kBlush | kShyLines}); break;
    case 2: draw(p, {Eyes::Wide, Brows::Raised, Mouth::Oh, kSurprise}); break;
    case 3: draw(p, {Eyes::Worried, Brows::Worried, Mouth::Wavy, kSweat}); break;
    case 4: draw(p, {Eyes::Down, Brows::Worried, Mouth::Frown, kGloom}); break;
    case 5: draw(p, {Eyes::Happy, Brows::Relaxed, Mouth::Grin, kBlush | kSparkle}); break;
    case 6: draw(p, {Eyes::Closed, Brows::Relaxed, Mouth::Flat, kThinking}); break;
    case 7: draw(p, {Eyes::Angry, Brows::Angry, Mouth::Shout, kAnger}); break;
    case 8: draw(p, {Eyes::Smug, Brows::Smug, Mouth::Smirk, 0}); break;
    case 9: draw(p, {Eyes::Squeezed, Brows::Worried, Mouth::Wail, kTears | kBlush}); break;
    case 10: unyu::creature(p, false); break;
    case 11: unyu::creature(p, true); break;
    case 12: draw(p, {Eyes::Dizzy, Brows::Worried, Mouth::Wavy, kStars | kColdSweat}); break;
    default: break;
  }
}

}  // namespace builtinArt

// rows is a ceiling division; for example, 13 sprites at 4 cells per row give (13 + 3) / 4 = 4
// rows.
QImage BuiltInSpriteSheet() {
  const int rows = (kSpriteCount + kCellsPerRow - 1) / kCellsPerRow;
  QImage sheet(kCellWidth * kCellsPerRow, kCellHeight * rows, QImage::Format_RGB32);
  sheet.fill(kBackground);
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int k = 0; k < kSpriteCount; ++k) {
    p.save();
    // Sprite k goes to column k % kCellsPerRow and row k / kCellsPerRow. The clip stops shapes
    // that reach past the cell, such as the torso, from spilling into neighbours, and save/restore
    // resets both for the next cell.
    p.translate(k % kCellsPerRow * kCellWidth, k / kCellsPerRow * kCellHeight);
    p.setClipRect(0, 0, kCellWidth, kCellHeight);
    builtinArt::DrawSprite(p, k);
    p.restore();
  }
  return sheet;
}

namespace {

// The logo drawn on a transparent picture; image and mask are both made from it.
QImage logoArt() {
  // The logo is 17 pixels of mark, then the text's advance, then a margin of 2, rounded up; its
  // height is always 20.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  font.setBold(true);
  const QString name = QStringLiteral("Pelorin");
  const double textWidth = QFontMetricsF(font).horizontalAdvance(name);
  const int width = static_cast<int>(std::ceil(17 + textWidth + 2));
  QImage art(width, 20, QImage::Format_ARGB32_Premultiplied);
  art.fill(Qt::transparent);

  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // The mark: a sakura flower on a plum speech bubble.
  QPainterPath bubble = ellipsePath({8.5, 9.0}, 7.6, 6.8);
  QPainterPath tailPart(QPointF(4.0, 13.5));
  tailPart.lineTo(2.2, 18.6);
  tailPart.lineTo(8.6, 15.0);
  tailPart.closeSubpath();
  bubble = bubble.united(tailPart);
  strokePath(p, bubble, Qt::white, 2.2);
  fillPath(p, bubble, QColor(126, 72, 146), QColor(80, 40, 96), 0.8);
  sakuraFlower(p, {8.5, 9.0}, 5.4, 0.0);

  QPainterPath letters;
  // The text baseline is at y 14.5 and starts at x 17, just right of the mark.
  letters.addText(QPointF(17, 14.5), font, name);
  // A white rim keeps the letters readable on any window colour.
  strokePath(p, letters, Qt::white, 2.4);
  fillPath(p, letters, QColor(200, 56, 120));
  return art;
}

}  // namespace

QImage LogoImage() {
  // Composites the art over white. Pixels below the alpha threshold are then forced to pure white,
  // so the kept area matches exactly where LogoMask is white.
  const QImage art = logoArt();
  QImage image(art.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(0, 0, art);
  p.end();
  // Outside the mask the image must be pure white so that the AND leaves the background alone.
  for (int y = 0; y < art.height(); ++y)
    for (int x = 0; x < art.width(); ++x)
      if (qAlpha(art.pixel(x, y)) < 96) image.setPixel(x, y, qRgb(255, 255, 255));
  return image;
}

// White where alpha is 96 or more and black elsewhere, the same threshold LogoImage uses, so both
// agree on which pixels belong to the logo.
QImage LogoMask() {
  const QImage art = logoArt();
  QImage mask(art.size(), QImage::Format_RGB32);
  for (int y = 0; y < art.height(); ++y)
    for (int x = 0; x < art.width(); ++x)
      mask.setPixel(x, y, qAlpha(art.pixel(x, y)) >= 96 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  return mask;
}
