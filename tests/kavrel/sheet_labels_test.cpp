/*
 * Tests mdlSheetLabels: the surface-number labels placed on a ghost's sheet cells, the viewer's
 * size and scroll range for a given sheet height, how a drag steps the scroll value, and how
 * labels are drawn. loadOne writes one ghost with the given surface lines and no sheet image (cols
 * is 0), lists it, and loads it as ghost 1.
 */
#include <gtest/gtest.h>

#include "kavrel/sheet_labels.h"
#include "kavrel_test_support.h"

using mdlSheetLabels::SheetLabel;
using testing_support::TempHome;

namespace {
int loadOne(const TempHome& home, const QString& surfaces) {
  kavrelTest::GhostSpec g;
  g.name = "one";
  g.sakura = u"ひとり"_qs;
  g.surfaces = surfaces;
  g.cols = 0;
  kavrelTest::writeGhost(home, g);
  kavrelTest::writeList(home, {kavrelTest::listLine("one")});
  return kavrelTest::loadHome(home);
}
}  // namespace

TEST(SheetLabels, LabelsStackPerCellAndSkipCellsOutsideTheSheet) {
  TempHome home;
  // Surfaces 0-11 map to cells 0-11; surface 20 goes to sprite 5, surface 30 to sprite 99 and
  // surface 9000 to sprite 1.
  ASSERT_EQ(loadOne(home, "0-11:*\n20:5\n30:99\n9000:1"), 1);
  // A 4 x 3 sheet: 12 cells; sprite 99 lies outside, surface 9000 is beyond the labelled range.
  const std::vector<SheetLabel> labels = mdlSheetLabels::SheetLabels(1, 192, 192);
  ASSERT_EQ(labels.size(), 13u);
  // Cells are 48 x 64 and a label sits 4 px below its cell's top, so cell 5 in column 1, row 1
  // gives (48, 68). A second label on the same cell drops 12 px, to (48, 80), and cell 11 in
  // column 3, row 2 gives (144, 132).
  EXPECT_EQ(labels[0], (SheetLabel{0, 4, " 0"}));
  EXPECT_EQ(labels[5], (SheetLabel{48, 68, " 5"}));
  EXPECT_EQ(labels[11], (SheetLabel{144, 132, " 11"}));
  EXPECT_EQ(labels[12], (SheetLabel{48, 80, " 20"}));  // cell 5, second line
}

TEST(SheetLabels, ASheetSmallerThanACellIsOneCell) {
  TempHome home;
  ASSERT_EQ(loadOne(home, "0-3:*"), 1);
  // A 40 x 30 sheet counts as one cell, so only surface 0 gets a label although 0-3 are declared.
  const std::vector<SheetLabel> labels = mdlSheetLabels::SheetLabels(1, 40, 30);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0], (SheetLabel{0, 4, " 0"}));
}

TEST(SheetLabels, LayoutFollowsTheSheetHeight) {
  struct Case {
    int height;
    int viewHeight;
    int max;
    bool enabled;
  };
  // The view is 4 px taller than the sheet up to 384 rows, and then stays at 388. A 400-row sheet
  // enables scrolling with a maximum of 0, while a 448-row sheet gives a maximum of 2.
  const Case cases[] = {{192, 196, 0, false}, {384, 388, 0, false}, {400, 388, 0, true}, {448, 388, 2, true}};
  for (const Case& c : cases) {
    const mdlSheetLabels::ViewerLayout l = mdlSheetLabels::LayoutFor(QSize(192, c.height));
    EXPECT_EQ(l.view, QSize(196, c.viewHeight)) << c.height;
    EXPECT_EQ(l.scrollMax, c.max) << c.height;
    EXPECT_EQ(l.scrollEnabled, c.enabled) << c.height;
    EXPECT_EQ(l.inner, QSize(212, c.viewHeight));
    EXPECT_EQ(l.scrollBar, QRect(196, 2, 16, c.viewHeight - 4));
  }
}

TEST(SheetLabels, DragMovesOneStepPerEightPixelsWithinTheRange) {
  struct Case {
    int y;
    int expected;
  };
  // From value 1 at y = 100, range 0 .. 3.
  const Case cases[] = {{100, 1}, {93, 1}, {92, 2}, {84, 3}, {0, 3}, {101, 0}, {300, 0}};
  // Starting from 1 at y = 100, moving up to 93 keeps the value, 92 gives 2 and 84 gives 3, and 0
  // is clamped to 3; moving down to 101 gives 0, and 300 is clamped to 0.
  for (const Case& c : cases) EXPECT_EQ(mdlSheetLabels::DragValue(1, 100, c.y, 0, 3), c.expected) << c.y;
}

TEST(SheetLabels, LabelsAreOutlinedBlackOnWhite) {
  // The blue ground tells label pixels apart: black outline and white fill are counted in the top
  // 24 rows, and a pixel far below the labels must stay blue.
  QImage data(96, 64, QImage::Format_RGB32);
  data.fill(QColor(0, 0, 255));
  mdlSheetLabels::DrawSheetLabels(data, {{0, 4, " 8"}, {48, 4, " 88"}});
  int black = 0, white = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 96; ++x) {
      const QRgb p = data.pixel(x, y);
      black += p == qRgb(0, 0, 0);
      white += p == qRgb(255, 255, 255);
    }
  EXPECT_GT(black, 10);
  EXPECT_GT(white, black);
  EXPECT_EQ(data.pixel(40, 60), qRgb(0, 0, 255));
}
