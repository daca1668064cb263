/*
 * Checks mdlDesign's window layout. BuildNormalDesign and BuildActiveDesign turn a WindowRecord
 * into a WindowDesign; ApplyDesign turns a design, a font and the window mode into a DesignLayout
 * of rectangles; ApplyColours and DrawWindowBorder supply the palette and draw the border.
 * Expected rectangles are exact pixel figures, so any change to margins or rounding shows up here.
 * Several tests also render a layout in flat colours and save it under the test output path for
 * viewing; the save has to succeed, but the image is never compared.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <ostream>

#include "pelorin/playback/design.h"
#include "pelorin/state/font_choice.h"
#include "pelorin/state/settings.h"
#include "test_support.h"

using mdlDesign::DesignLayout;
using mdlDesign::Palette;
using mdlDesign::WindowDesign;
using mdlSettings::WindowRecord;

// gtest picks up these PrintTo overloads for Qt types, so a failed comparison prints coordinates
// and colours rather than raw bytes.
static void PrintTo(const QRect& r, std::ostream* os) {
  *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
static void PrintTo(const QPoint& p, std::ostream* os) { *os << "QPoint(" << p.x() << ", " << p.y() << ")"; }
static void PrintTo(const QSize& s, std::ostream* os) { *os << "QSize(" << s.width() << " x " << s.height() << ")"; }
static void PrintTo(const QColor& c, std::ostream* os) {
  *os << "RGB(" << c.red() << ", " << c.green() << ", " << c.blue() << ")";
}

namespace mdlDesign {
// Declared inside mdlDesign so that argument-dependent lookup finds it for WindowDesign.
// FrameMargin is printed too, although design() never sets it.
static void PrintTo(const WindowDesign& d, std::ostream* os) {
  *os << "{Wide " << d.WideLayout << " cols " << d.BalloonCols[0] << "/" << d.BalloonCols[1] << " half lines "
      << d.BalloonHalfLines[0] << "/" << d.BalloonHalfLines[1] << " scale " << d.SurfaceScale << " FM "
      << d.FrameMargin << " bar " << d.MoveBarShown << "}";
}
}  // namespace mdlDesign

namespace {

// Both balloons get the same column count; sakura and unyu set the half-line counts of balloons 0
// and 1, and FrameMargin stays as WindowDesign() leaves it.
WindowDesign design(bool wide, int16_t cols, int16_t sakura, int16_t unyu, int16_t scale, bool bar) {
  WindowDesign d;
  d.WideLayout = wide;
  d.BalloonCols[0] = d.BalloonCols[1] = cols;
  d.BalloonHalfLines[0] = sakura;
  d.BalloonHalfLines[1] = unyu;
  d.SurfaceScale = scale;
  d.MoveBarShown = bar;
  return d;
}

// Defaults with only PresetID changed. Preset 0 is the one that takes the record's own choices.
WindowRecord preset(int16_t id) {
  WindowRecord w = mdlSettings::WindowDefaults();
  w.PresetID = id;
  return w;
}

// Exclusive edges, y + height, which is one more than QRect::bottom().
int bottom(const QRect& r) { return r.y() + r.height(); }
int right(const QRect& r) { return r.x() + r.width(); }

// A normal, not full-window, layout with built-in font 0 and preset 1. footerWidth decides how far
// from the right edge the footer label starts.
DesignLayout layoutOf(const WindowDesign& d, bool windowMode = false, int footerWidth = 60) {
  return mdlDesign::ApplyDesign(d, mdlFont::BuiltInFont(0), false, windowMode, preset(1), footerWidth, QSize());
}

// What the main window would show for a layout, in flat colours, to look at.
QImage render(const DesignLayout& L, const Palette& p) {
  // A full-window layout is drawn at the size of its window rectangle; any other layout at
  // innerSize.
  const QSize inner = L.windowRectFull.isValid() ? L.windowRectFull.size() : L.innerSize;
  QImage img(inner, QImage::Format_RGB32);
  mdlDesign::DrawWindowBorder(img, p);
  QPainter g(&img);
  g.fillRect(L.picView, p.viewBack);
  // From here until resetTransform, rectangles are in picView coordinates; picMovebar1 is drawn
  // afterwards in window coordinates.
  g.translate(L.picView.topLeft());
  for (const QRect& r : L.bandFrames) g.fillRect(r, Qt::black);
  for (const QRect& r : L.bandFills) g.fillRect(r, QColor(255, 255, 255));
  for (const QRect& r : L.blackBars) g.fillRect(r, Qt::black);
  g.setPen(QPen(p.FrameColor, L.ShapeBorderWidth));
  g.setBrush(Qt::NoBrush);
  // adjusted(0, 0, -1, -1) keeps QPainter's outline inside the rectangle.
  g.drawRect(L.ShapeView.adjusted(0, 0, -1, -1));
  for (int i = 0; i < 2; ++i) {
    g.fillRect(L.picSuf[i], QColor(150, 170, 150));
    g.fillRect(L.picBal[i], p.balloonBack);
    if (L.balloonBorder) {
      g.setPen(QPen(Qt::black, 1));
      g.drawRect(L.picBal[i].adjusted(0, 0, -1, -1));
    }
  }
  if (!L.picMovebar0.isEmpty()) g.fillRect(L.picMovebar0, p.moveBar);
  // Header and footer are drawn at fixed widths of 80 and 60 only to show where they sit; 60
  // matches layoutOf's default footerWidth.
  g.fillRect(QRect(L.lblHeaderLeft, L.lblHeaderTop, 80, L.lblHeaderHeight), QColor(230, 200, 200));
  g.fillRect(QRect(L.lblFooterLeft, L.lblFooterTop, 60, L.lblFooterHeight), QColor(200, 200, 230));
  if (L.namePlate) {
    g.setPen(p.FrameColor);
    g.drawText(L.namePlatePos + QPoint(0, 12), QStringLiteral("- Pelorin -"));
  }
  g.resetTransform();
  if (L.picMovebar1Shown) g.fillRect(L.picMovebar1, p.moveBar);
  return img;
}

}  // namespace

// Fixed presets ignore the record's own fields. With columns, wide mode, move bar and scale set
// away from the expected values, presets 1 to 5 still give their own designs, and presets 7 and -1
// give the preset 1 design.
TEST(Design, NormalDesignPerPreset) {
  struct Case {
    int16_t presetId;
    WindowDesign want;
  };
  const Case cases[] = {
      {1, design(false, 36, 8, 7, 2, true)},  {2, design(false, 48, 8, 7, 2, true)},
      {3, design(true, 36, 8, 7, 2, true)},   {4, design(true, 48, 8, 7, 2, true)},
      {5, design(false, 48, 20, 10, 2, true)}, {7, design(false, 36, 8, 7, 2, true)},
      {-1, design(false, 36, 8, 7, 2, true)},
  };
  for (const Case& c : cases) {
    WindowRecord w = preset(c.presetId);
    // The own choices must not leak into the fixed presets.
    w.BalloonColsID = 0;
    // Wide mode is set opposite to the expected layout, so a leak would flip it.
    w.WideMode = !c.want.WideLayout;
    w.ShowMoveBar = false;
    w.SufScaleID = 4;
    EXPECT_EQ(mdlDesign::BuildNormalDesign(w), c.want) << "PresetID " << c.presetId;
  }
}

// Preset 0 reads each ID as an index into a value table, and any index outside the table, negative
// or too large, takes the table's last value. Columns are 24, 36, 48, 60 for IDs 0 to 3, so 99
// gives 60. Surface scale is 1, 2, 3, 4, 6 for IDs 0 to 4, so -1 and 5 give 6.
TEST(Design, OriginalPresetTakesOwnChoicesAndLastValueOutOfRange) {
  struct Case {
    int16_t cols, sakura, unyu, suf;
    bool wide, bar;
    WindowDesign want;
  };
  const Case cases[] = {
      {0, 0, 0, 0, false, true, design(false, 24, 6, 4, 1, true)},
      {1, 2, 2, 1, true, false, design(true, 36, 9, 7, 2, false)},
      {2, 5, 3, 2, false, true, design(false, 48, 16, 8, 3, true)},
      {3, 7, 4, 4, false, true, design(false, 60, 30, 10, 6, true)},
      {-1, -1, -1, -1, false, true, design(false, 60, 30, 10, 6, true)},
      {99, 8, 5, 5, false, true, design(false, 60, 30, 10, 6, true)},
      {1, 6, 1, 3, false, true, design(false, 36, 20, 6, 4, true)},
  };
  for (const Case& c : cases) {
    WindowRecord w = preset(0);
    w.BalloonColsID = c.cols;
    w.BalloonRowsSakuraID = c.sakura;
    w.BalloonRowsUnyuID = c.unyu;
    w.SufScaleID = c.suf;
    w.WideMode = c.wide;
    w.ShowMoveBar = c.bar;
    EXPECT_EQ(mdlDesign::BuildNormalDesign(w), c.want) << "cols " << c.cols << " suf " << c.suf;
  }
}

TEST(Design, ActiveDesignPerPreset) {
  struct Case {
    int16_t presetId;
    bool wide;
  };
  // Long and smart keep their one row; every other preset gets two rows.
  const Case cases[] = {{1, false}, {2, false}, {3, true}, {4, true}, {5, false}, {9, false}};
  for (const Case& c : cases) {
    WindowRecord w = preset(c.presetId);
    w.WideMode = !c.wide;
    w.SufScaleID = 4;
    w.ShowMoveBar = false;
    EXPECT_EQ(mdlDesign::BuildActiveDesign(w), design(c.wide, 48, 20, 10, 2, true)) << "PresetID " << c.presetId;
  }
  WindowRecord own = preset(0);
  own.WideMode = true;
  own.SufScaleID = 0;
  own.ShowMoveBar = false;
  own.BalloonColsID = 0;
  EXPECT_EQ(mdlDesign::BuildActiveDesign(own), design(true, 48, 20, 10, 1, false));
}

// FrameMargin follows the font cell, 4, 5, 7 and 9 for built-in fonts 0 to 3, and labels take the
// font's own size.
TEST(Design, FrameMarginFollowsFontCell) {
  const int want[] = {4, 5, 7, 9};
  for (int16_t id = 0; id < 4; ++id) {
    const DesignLayout L = mdlDesign::ApplyDesign(WindowDesign(), mdlFont::BuiltInFont(id), false, false, preset(0), 0, QSize());
    EXPECT_EQ(L.design.FrameMargin, want[id]) << "FontSizeID " << id;
    EXPECT_EQ(L.labelFontSize, mdlFont::BuiltInFont(id).Size);
  }
}

// Preset 1 with FrameMargin 4: the sakura surface starts at 12, three margins in, and its balloon
// at 66 = 12 + 50 + 4, below the 7-high move bar at y 12. picView is 308 wide, the balloons' right
// edge of 296 plus three margins, and 150 high, 138 plus three margins. innerSize adds 2 on each
// side for the border.
TEST(Design, DefaultLayoutFigures) {
  const DesignLayout L = layoutOf(mdlDesign::BuildNormalDesign(preset(1)), false, 60);
  EXPECT_EQ(L.design.FrameMargin, 4);
  EXPECT_EQ(L.picSuf[0], QRect(12, 12, 50, 66));
  EXPECT_EQ(L.picBal[0], QRect(66, 21, 230, 60));
  EXPECT_EQ(L.picMovebar0, QRect(66, 12, 230, 7));
  EXPECT_FALSE(L.moveBarIsGrip);
  EXPECT_EQ(L.picBal[1], QRect(66, 85, 230, 53));
  EXPECT_EQ(L.picSuf[1], QRect(12, 87, 50, 50));
  EXPECT_TRUE(L.balloonBorder);
  EXPECT_EQ(L.picView, QRect(2, 2, 308, 150));
  EXPECT_EQ(L.ShapeView, QRect(4, 6, 299, 138));
  EXPECT_EQ(L.ShapeBorderWidth, 1);
  EXPECT_EQ(L.lblHeaderLeft, 8);
  EXPECT_EQ(L.lblHeaderTop, 0);
  EXPECT_EQ(L.lblHeaderHeight, 12);
  EXPECT_EQ(L.lblFooterTop, 138);
  EXPECT_EQ(L.lblFooterHeight, 12);
  EXPECT_EQ(L.lblFooterRightMargin, 8);
  // The footer is right-aligned: view width minus lblFooterRightMargin minus the footer width
  // passed to ApplyDesign.
  EXPECT_EQ(L.lblFooterLeft, 308 - 8 - 60);
  EXPECT_FALSE(L.namePlate);
  EXPECT_EQ(L.windowTitle, QString());
  EXPECT_EQ(L.picBack, QRect(6, 14, 300, 136));
  EXPECT_EQ(L.picMovebar1, QRect(2, 2, 308, 10));
  EXPECT_TRUE(L.picMovebar1Shown);
  EXPECT_EQ(L.innerSize, QSize(312, 154));
  EXPECT_EQ(L.logoOffset, QPoint(4, 8));
  EXPECT_FALSE(L.windowRectFull.isValid());
  EXPECT_TRUE(L.blackBars.empty());
  ASSERT_TRUE(render(L, mdlDesign::ApplyColours(false)).save(testing_support::outputPath("design_default.png")));
}

// Window mode adds the title and drops the top bar, so the background starts 9 pixels higher, at 5
// instead of 14, and is 8 pixels taller.
TEST(Design, WindowModeHasTitleAndNoBar) {
  const DesignLayout L = layoutOf(mdlDesign::BuildNormalDesign(preset(1)), true);
  EXPECT_EQ(L.windowTitle, QStringLiteral("Pelorin"));
  EXPECT_EQ(L.picBack, QRect(6, 5, 300, 144));
  EXPECT_FALSE(L.picMovebar1Shown);
}

// In the wide layout the unyu surface and balloon sit to the right on the same row: the surface at
// 296 + 4 = 300, its balloon at 300 + 50 + 4 = 354. The view is then 584 + 12 = 596 wide.
TEST(Design, WideLayoutIsOneRow) {
  const DesignLayout L = layoutOf(mdlDesign::BuildNormalDesign(preset(3)));
  EXPECT_EQ(L.picBal[0], QRect(66, 21, 230, 60));
  EXPECT_EQ(L.picSuf[1], QRect(300, 21, 50, 50));
  EXPECT_EQ(L.picBal[1], QRect(354, 21, 230, 53));
  // The bar reaches the right edge of the unyu balloon.
  EXPECT_EQ(L.picMovebar0, QRect(66, 12, 518, 7));
  EXPECT_EQ(L.picView, QRect(2, 2, 596, 93));
  ASSERT_TRUE(render(L, mdlDesign::ApplyColours(false)).save(testing_support::outputPath("design_wide.png")));
}

// Whatever the sizes, the unyu balloon's bottom is the lowest edge, the unyu surface ends one
// pixel above it, and the view adds three frame margins below and to the right of the content.
TEST(Design, TwoRowsBottomAlignTheUnyuRow) {
  const WindowDesign cases[] = {
      design(false, 36, 8, 7, 2, true),  design(false, 24, 6, 4, 6, true), design(false, 60, 30, 4, 1, false),
      design(false, 48, 20, 10, 3, true), design(false, 36, 6, 10, 6, false),
  };
  for (const WindowDesign& d : cases) {
    const DesignLayout L = layoutOf(d);
    const int y = std::max({bottom(L.picSuf[0]), bottom(L.picBal[0]), bottom(L.picSuf[1]), bottom(L.picBal[1])});
    EXPECT_EQ(bottom(L.picBal[1]), y) << ::testing::PrintToString(d);
    EXPECT_EQ(bottom(L.picSuf[1]), y - 1) << ::testing::PrintToString(d);
    EXPECT_EQ(L.picView.height(), y + 3 * L.design.FrameMargin);
    EXPECT_EQ(L.picView.width(), std::max(right(L.picBal[0]), right(L.picBal[1])) + 3 * L.design.FrameMargin);
  }
}

// A hidden bar turns picMovebar0 into a square grip, and the header label starts at its right edge
// (14 + 6 = 20). The sakura balloon moves up to the top margin at 12 instead of 21, and the unyu
// row moves up by 6.
TEST(Design, HiddenMoveBarBecomesGrip) {
  const DesignLayout L = layoutOf(design(false, 36, 8, 7, 2, false));
  EXPECT_TRUE(L.moveBarIsGrip);
  EXPECT_EQ(L.picMovebar0, QRect(14, 3, 6, 6));
  EXPECT_EQ(L.lblHeaderLeft, 20);
  EXPECT_EQ(L.picBal[0], QRect(66, 12, 230, 60));
  EXPECT_EQ(L.picBal[1], QRect(66, 79, 230, 53));
  EXPECT_EQ(L.picSuf[1], QRect(12, 81, 50, 50));
  ASSERT_TRUE(render(L, mdlDesign::ApplyColours(false)).save(testing_support::outputPath("design_grip.png")));

  // An odd margin puts the half pixels on the even side.
  const DesignLayout big =
      mdlDesign::ApplyDesign(design(false, 36, 8, 7, 2, false), mdlFont::BuiltInFont(3), false, false, preset(0), 0, QSize());
  EXPECT_EQ(big.design.FrameMargin, 9);
  EXPECT_EQ(big.picMovebar0, QRect(29, 6, 16, 16));
  EXPECT_EQ(big.lblHeaderLeft, 45);
  EXPECT_EQ(big.ShapeView.y(), 14);
  EXPECT_EQ(big.ShapeBorderWidth, 2);
}

// The name plate is placed only when the unyu balloon ends well above the footer; here the balloon
// ends at 21 + 46 = 67 and the footer starts at 206.
TEST(Design, NamePlateBelowAShortUnyuBalloon) {
  // One row with large surfaces leaves room under the unyu balloon.
  const DesignLayout L = layoutOf(design(true, 36, 9, 6, 6, true));
  EXPECT_EQ(L.picSuf[0], QRect(12, 12, 146, 194));
  EXPECT_EQ(L.picBal[1], QRect(546, 21, 230, 46));
  EXPECT_EQ(L.lblFooterTop, 206);
  ASSERT_TRUE(L.namePlate);
  EXPECT_EQ(L.namePlatePos, QPoint(596, 126));
  ASSERT_TRUE(render(L, mdlDesign::ApplyColours(false)).save(testing_support::outputPath("design_nameplate.png")));
  // Two rows never have the room: the footer starts where the unyu balloon ends.
  EXPECT_FALSE(layoutOf(design(false, 36, 9, 6, 6, true)).namePlate);
}

// Full window on a 1920 x 1080 screen: the window reaches 4 pixels past each screen edge, so
// innerSize is the screen plus 8 each way. The design is rescaled to fill it (40 columns, scale
// 10, margin 16) with a resized font that keeps the header font name. Balloon borders, the top bar
// and the name plate are off; two black bars and two framed bands are drawn instead.
TEST(Design, FullWindowLayoutFigures) {
  WindowRecord w = preset(1);
  mdlFont::FontRecord font = mdlFont::BuiltInFont(0);
  font.HeaderFontName = QStringLiteral("X");
  const DesignLayout L = mdlDesign::ApplyDesign(mdlDesign::BuildNormalDesign(w), font, true, false, w, 100, QSize(1920, 1080));
  EXPECT_EQ(L.windowRectFull, QRect(-4, -4, 1928, 1088));
  EXPECT_EQ(L.innerSize, QSize(1928, 1088));
  EXPECT_EQ(L.windowTitle, QString());
  EXPECT_EQ(L.picView, QRect(20, 20, 1888, 1048));
  EXPECT_EQ(L.picBack, L.picView);
  EXPECT_EQ(L.ShapeView, QRect(16, 16, 1856, 1016));
  EXPECT_EQ(L.ShapeBorderWidth, 4);
  EXPECT_EQ(L.lblHeaderLeft, 36);
  EXPECT_EQ(L.lblHeaderTop, 24);
  EXPECT_EQ(L.lblHeaderHeight, 48);
  EXPECT_EQ(L.lblFooterTop, 984);
  EXPECT_EQ(L.lblFooterHeight, 48);
  // The footer's right margin here equals the header's left offset, 36.
  EXPECT_EQ(L.lblFooterLeft, 1888 - 36 - 100);
  EXPECT_EQ(L.labelFontSize, 32);
  ASSERT_EQ(L.blackBars.size(), 2u);
  EXPECT_EQ(L.blackBars[0], QRect(QPoint(36, 71), QPoint(1852, 72)));
  EXPECT_EQ(L.blackBars[1], QRect(QPoint(36, 976), QPoint(1852, 977)));
  ASSERT_EQ(L.bandFrames.size(), 2u);
  // QRect built from two corner points includes both points; each band frame is 2 pixels larger
  // than its fill on every side.
  EXPECT_EQ(L.bandFrames[0], QRect(QPoint(48, 85), QPoint(1839, 662)));
  EXPECT_EQ(L.bandFills[0], QRect(QPoint(50, 87), QPoint(1837, 660)));
  EXPECT_EQ(L.bandFrames[1], QRect(QPoint(48, 673), QPoint(1839, 962)));
  EXPECT_EQ(L.bandFills[1], QRect(QPoint(50, 675), QPoint(1837, 960)));
  WindowDesign want = design(false, 40, 11, 3, 10, true);
  want.FrameMargin = 16;
  EXPECT_EQ(L.design, want);
  EXPECT_EQ(L.font.Width, 37);
  EXPECT_EQ(L.font.Height, 38);
  EXPECT_EQ(L.font.Size, 58);
  EXPECT_EQ(L.font.NarrowSize, 57);
  EXPECT_EQ(L.font.HeaderFontName, QStringLiteral("X"));
  EXPECT_EQ(L.picSuf[0], QRect(64, 213, 242, 322));
  EXPECT_EQ(L.picSuf[1], QRect(64, 697, 242, 242));
  EXPECT_EQ(L.picBal[0], QRect(313, 163, 1537, 422));
  EXPECT_EQ(L.picBal[1], QRect(313, 759, 1537, 118));
  EXPECT_FALSE(L.balloonBorder);
  EXPECT_FALSE(L.picMovebar1Shown);
  EXPECT_FALSE(L.namePlate);
  EXPECT_EQ(L.logoOffset, QPoint(36, 36));
  EXPECT_EQ(L.picBackColor, QColor(68, 68, 68));
  ASSERT_TRUE(render(L, mdlDesign::ApplyColours(false)).save(testing_support::outputPath("design_full.png")));
}

// Even on screens too small for the design, including 0 x 0, ApplyDesign keeps the scale, the font
// cell and both half-line counts at 1 or more.
TEST(Design, FullWindowOnATinyScreenKeepsPositiveFigures) {
  for (QSize screen : {QSize(640, 480), QSize(200, 150), QSize(0, 0)}) {
    const DesignLayout L = mdlDesign::ApplyDesign(WindowDesign(), mdlFont::BuiltInFont(0), true, false, preset(1), 0, screen);
    EXPECT_GE(L.design.SurfaceScale, 1);
    EXPECT_GE(L.font.Width, 1);
    EXPECT_GE(L.font.Height, 1);
    EXPECT_GE(L.design.BalloonHalfLines[0], 1);
    EXPECT_GE(L.design.BalloonHalfLines[1], 1);
  }
  const DesignLayout vga = mdlDesign::ApplyDesign(WindowDesign(), mdlFont::BuiltInFont(0), true, false, preset(1), 0, QSize(640, 480));
  EXPECT_EQ(vga.design.SurfaceScale, 2);
  EXPECT_EQ(vga.font.Width, 10);
  EXPECT_EQ(vga.font.Height, 11);
  EXPECT_EQ(vga.design.BalloonHalfLines[0], 12);
  EXPECT_EQ(vga.design.BalloonHalfLines[1], 3);
}

TEST(Design, LogoPlacement) {
  // The logo sits at innerSize minus its own size minus the offset: 312 - 48 - 4 = 260 and 154 -
  // 20 - 8 = 126.
  EXPECT_EQ(mdlDesign::LogoPosition(QSize(312, 154), QSize(48, 20), QPoint(4, 8)), QPoint(260, 126));
  // LogoDrawn is true for y 11 and false for y 10.
  EXPECT_TRUE(mdlDesign::LogoDrawn(QPoint(0, 11)));
  EXPECT_FALSE(mdlDesign::LogoDrawn(QPoint(0, 10)));
}

TEST(Design, FixedPalette) {
  const Palette p = mdlDesign::ApplyColours(false);
  EXPECT_EQ(p.windowBack, QColor(204, 204, 204));
  EXPECT_EQ(p.windowText, QColor(0, 0, 128));
  EXPECT_EQ(p.picBack, QColor(168, 168, 168));
  EXPECT_EQ(p.viewBack, QColor(204, 204, 204));
  EXPECT_EQ(p.balloonBack, QColor(255, 255, 255));
  EXPECT_EQ(p.FrameColor, QColor(0, 15, 0));
  EXPECT_EQ(p.SideTextColor[0], QColor(32, 15, 15));
  EXPECT_EQ(p.SideTextColor[1], QColor(15, 15, 32));
  EXPECT_EQ(p.HighlightColor, QColor(210, 32, 32));
  EXPECT_EQ(p.moveBar, QColor(0, 0, 168));
  // CurrentPalette returns the palette that ApplyColours set last.
  EXPECT_EQ(mdlDesign::CurrentPalette().HighlightColor, QColor(210, 32, 32));
}

// ApplyColours(true) copies the application palette: Button gives the window and view backgrounds,
// WindowText gives all text and frame colours, Base the balloon, Highlight the highlight, and
// Light, Shadow, Button and Dark the four border colours. The application palette is restored
// right after the call, and ApplyColours(false) at the end makes the fixed palette current again
// for later tests.
TEST(Design, SystemPaletteFollowsTheApplication) {
  const QPalette saved = QApplication::palette();
  QPalette pal = saved;
  pal.setColor(QPalette::Button, QColor(1, 2, 3));
  pal.setColor(QPalette::WindowText, QColor(4, 5, 6));
  pal.setColor(QPalette::Base, QColor(7, 8, 9));
  pal.setColor(QPalette::Highlight, QColor(10, 11, 12));
  pal.setColor(QPalette::Light, QColor(13, 14, 15));
  pal.setColor(QPalette::Shadow, QColor(16, 17, 18));
  pal.setColor(QPalette::Dark, QColor(19, 20, 21));
  QApplication::setPalette(pal);
  const Palette p = mdlDesign::ApplyColours(true);
  QApplication::setPalette(saved);
  EXPECT_EQ(p.windowBack, QColor(1, 2, 3));
  EXPECT_EQ(p.viewBack, QColor(1, 2, 3));
  EXPECT_EQ(p.windowText, QColor(4, 5, 6));
  EXPECT_EQ(p.FrameColor, QColor(4, 5, 6));
  EXPECT_EQ(p.SideTextColor[0], QColor(4, 5, 6));
  EXPECT_EQ(p.SideTextColor[1], QColor(4, 5, 6));
  EXPECT_EQ(p.balloonBack, QColor(7, 8, 9));
  EXPECT_EQ(p.HighlightColor, QColor(10, 11, 12));
  EXPECT_EQ(p.border[0], QColor(13, 14, 15));
  EXPECT_EQ(p.border[1], QColor(16, 17, 18));
  EXPECT_EQ(p.border[2], QColor(1, 2, 3));
  EXPECT_EQ(p.border[3], QColor(19, 20, 21));
  mdlDesign::ApplyColours(false);
}

// DrawWindowBorder paints two one-pixel rings around a red-filled image. The outer ring is light
// on the top and left and black on the right and bottom, the inner ring is face colour on the top
// and left and grey shadow on the right and bottom, and the inside is windowBack. The corners (11,
// 0) and (0, 7) belong to the dark side.
TEST(Design, BorderIsTwoRaisedRings) {
  const Palette p = mdlDesign::ApplyColours(false);
  QImage img(12, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  mdlDesign::DrawWindowBorder(img, p);
  auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
  // These ring colours are fixed values in the test, not read from the palette.
  const QColor light(245, 245, 245), dark(0, 0, 0), face(210, 210, 210), shadow(128, 128, 128);
  struct Case {
    int x, y;
    QColor want;
  };
  const Case cases[] = {
      {0, 0, light},  {5, 0, light},  {0, 4, light},  {10, 0, light}, {11, 0, dark},  {11, 4, dark},
      {5, 7, dark},   {0, 7, dark},   {11, 7, dark},  {1, 1, face},   {5, 1, face},   {1, 4, face},
      {10, 1, shadow}, {10, 5, shadow}, {5, 6, shadow}, {1, 6, shadow}, {2, 2, p.windowBack}, {9, 5, p.windowBack},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.want) << c.x << ", " << c.y;
  // Scaled tenfold only for the saved image; the pixel checks use the 12 x 8 original.
  ASSERT_TRUE(img.scaled(120, 80).save(testing_support::outputPath("design_border.png")));

  // Too small for a ring: nothing breaks.
  QImage tiny(1, 1, QImage::Format_RGB32);
  mdlDesign::DrawWindowBorder(tiny, p);
  // A null QImage, with no pixels at all, goes through the same call.
  QImage none;
  mdlDesign::DrawWindowBorder(none, p);
}
