/*
 * Tests the mdlImgList helpers for the ghost image grid: cell and view geometry, scroll
 * arithmetic, surface choice texts, building the grid image from the loaded ghost table, hover
 * texts and saving the grid as a bitmap. The geometry and text tests need no files. The others
 * load a temporary home first, since BuildGrid and HoverOf read whatever ghost table is loaded.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "kavrel/image_grid.h"
#include "kavrel_test_support.h"
#include "save_targets.h"

using namespace mdlImgList;
using testing_support::TempHome;

namespace {

QColor at(const QImage& image, QPoint p) { return image.pixelColor(p); }

}  // namespace

TEST(ImageGrid, GeometryOfCellsViewAndZones) {
  // Cells step 50 pixels across and 66 down from (2, 12), ten per row, so cell 13 (column 3, row
  // 1) starts at (152, 78).
  EXPECT_EQ(CellOrigin(0), QPoint(2, 12));
  EXPECT_EQ(CellOrigin(13), QPoint(152, 78));
  EXPECT_EQ(BackHeightFor(0), 90);
  EXPECT_EQ(BackHeightFor(10), 156);
  // View points map to cells by (x - 2) / 50 and (y - 12) / 66. So (503, 408) gives column 10, row
  // 6, and a point above and left of the first cell gives -1, -1.
  EXPECT_EQ(ViewCellAt(3, 14), (ViewCell{0, 0}));
  EXPECT_EQ(ViewCellAt(1, 11), (ViewCell{-1, -1}));
  EXPECT_EQ(ViewCellAt(503, 408), (ViewCell{10, 6}));
  EXPECT_EQ(GhostAt(2, 3, 1), 34);
  // The frame is the cell with origin (102, 78), widened by 2 pixels on each side.
  EXPECT_EQ(HoverFrame(2, 1), QRect(100, 76, 52, 68));
}

TEST(ImageGrid, ScrollRangeAndZoneClicks) {
  struct Range {
    int total, max;
  };
  // Six rows of ten stay in view. 61 ghosts need 7 rows, a maximum of 1, and 1000 ghosts need 100
  // rows, a maximum of 94.
  for (const Range& r : {Range{0, 0}, Range{60, 0}, Range{61, 1}, Range{1000, 94}}) EXPECT_EQ(ScrollMax(r.total), r.max) << r.total;
  struct Click {
    int v, r, expected;
  };
  // Range 0 .. 8.
  const Click clicks[] = {{3, -1, 0}, {7, -1, 2}, {0, -1, 0}, {6, 6, 8}, {2, 6, 7}, {8, 6, 8}, {4, 3, 4}};
  for (const Click& c : clicks) EXPECT_EQ(ScrollAfterClick(c.v, 0, 8, c.r), c.expected) << c.v << "," << c.r;
}

TEST(ImageGrid, SurfaceChoiceTextsAndCaptions) {
  const QStringList items = SurfaceItems();
  // One blank choice comes first, then surfaces 0 to 30 as two-character texts.
  ASSERT_EQ(items.size(), 32);
  EXPECT_EQ(items[0], "--");
  EXPECT_EQ(items[1], " 0");
  EXPECT_EQ(items[10], " 9");
  EXPECT_EQ(items[11], "10");
  EXPECT_EQ(items[31], "30");
  struct Case {
    QString text;
    std::optional<int16_t> choice;
  };
  // Text is trimmed and may be negative. Halves round to even, so 2.5 gives 2 and 3.5 gives 4.
  // Values outside int16_t and non-numbers give no choice.
  const Case cases[] = {{" 7 ", 7}, {"-2", -2}, {"2.5", 2}, {"3.5", 4}, {"--", std::nullopt}, {"abc", std::nullopt},
                        {"40000", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ReadSurfaceChoice(c.text), c.choice) << c.text.toStdString();
  EXPECT_EQ(Caption(-2), "PLG ImagList");
  EXPECT_EQ(Caption(12), "PLG ImagList - [surface12]");
  EXPECT_EQ(LoadingCaption(3, 10), "Loading ..  3 / 10");
}

TEST(ImageGrid, CellsShowTheChosenSpriteAndMarkSubstitutes) {
  TempHome home;
  kavrelTest::GhostSpec a;
  a.name = "a";
  a.sakura = u"エー"_qs;
  a.seed = 3;
  a.surfaces = "0-11:*\n20:5";
  kavrelTest::GhostSpec none = a;
  none.name = "none";
  none.cols = 0;  // no sheet on disk
  kavrelTest::writeGhost(home, a);
  kavrelTest::writeGhost(home, none);
  kavrelTest::writeList(home, {kavrelTest::listLine("a"), kavrelTest::listLine("none")});
  ASSERT_EQ(kavrelTest::loadHome(home), 2);

  struct Case {
    int choice;
    int sprite;
    bool outline;
  };
  // Surfaces 3, 7 and 20 have sprites of their own, 20 drawing sprite 5. Surfaces 25 and 12 fall
  // back to a substitute, drawn with kSubstituteOutline over the cell's border pixels at (1, 1)
  // and (46, 62).
  const Case cases[] = {{kDefaultChoice, 0, false}, {3, 3, false}, {20, 5, false}, {25, 0, true}, {12, 10, true}, {7, 7, false}};
  for (const Case& c : cases) {
    const QImage grid = BuildGrid(c.choice);
    // Two ghosts fit one row, so the grid is 504 by 90 for every choice.
    ASSERT_EQ(grid.size(), QSize(504, 90));
    const QPoint o = CellOrigin(0);
    EXPECT_EQ(at(grid, o + QPoint(24, 32)), kavrelTest::cellColour(3, c.sprite)) << c.choice;
    EXPECT_EQ(at(grid, o + QPoint(1, 1)), c.outline ? kSubstituteOutline : kavrelTest::cellColour(3, c.sprite)) << c.choice;
    EXPECT_EQ(at(grid, o + QPoint(46, 62)), c.outline ? kSubstituteOutline : kavrelTest::cellColour(3, c.sprite)) << c.choice;
    // The ghost without a sheet keeps the background, outline or not.
    const QPoint n = CellOrigin(1);
    EXPECT_EQ(at(grid, n + QPoint(24, 32)), QColor(Qt::black)) << c.choice;
    EXPECT_EQ(at(grid, n + QPoint(1, 1)), c.outline ? kSubstituteOutline : QColor(Qt::black)) << c.choice;
  }
}

TEST(ImageGrid, GridOfManyGhostsGrowsByRowsAndSavesAsBitmap) {
  TempHome home;
  kavrelTest::writeManyGhosts(home, 61, 2, 1);
  ASSERT_EQ(kavrelTest::loadHome(home), 61);
  std::vector<int> seen;
  // The progress callback runs once per ghost with the total count.
  const QImage grid = BuildGrid(kDefaultChoice, [&](int i, int total) {
    seen.push_back(i);
    EXPECT_EQ(total, 61);
  });
  EXPECT_EQ(seen.size(), 61u);
  // 61 ghosts take seven rows: 90 pixels for the first and 66 for each of the other six.
  EXPECT_EQ(grid.size(), QSize(504, 6 * 66 + 90));
  // Cells 10 and 11 sit on either side of a row break, and 61 is alone on the last row.
  for (int i : {1, 10, 11, 61}) EXPECT_EQ(at(grid, CellOrigin(i - 1) + QPoint(10, 10)), kavrelTest::cellColour(i, 0)) << i;

  const QString path = GridImagePath(home.path(), kDefaultChoice);
  // The default choice names the file ghostList.bmp; any other choice appends its number.
  EXPECT_EQ(path, home.file("ghostList.bmp"));
  EXPECT_EQ(GridImagePath(home.path(), 5), home.file("ghostList5.bmp"));
  QString error;
  ASSERT_TRUE(SaveBitmap(grid, path, &error)) << error.toStdString();
  // A BMP file starts with the bytes BM.
  EXPECT_EQ(home.readBytes("ghostList.bmp").left(2), "BM");
  const QImage back(path);
  ASSERT_EQ(back.size(), grid.size());
  // Read back as RGB32, the saved bitmap equals the grid pixel for pixel.
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), grid);
  grid.save(testing_support::outputPath("kavrel_grid_61.png"));

  // Saving into a missing folder fails and fills the error text.
  EXPECT_FALSE(SaveBitmap(grid, home.file("no/such/folder/x.bmp"), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(ImageGrid, HoverTextsOfAGhostAndOfTheCellAfterTheLast) {
  TempHome home;
  kavrelTest::copySamples(home);
  ASSERT_EQ(kavrelTest::loadHome(home), 3);
  HoverTexts h = HoverOf(1, home.path());
  EXPECT_EQ(h.tip, u"霧島キリ"_qs);
  EXPECT_EQ(h.names, u"霧島キリ＆ぽこ"_qs);
  EXPECT_EQ(h.maker, u"  by きりしま工房\r\n    ＠ http://example.org/kiri/"_qs);
  EXPECT_EQ(h.defPath, u"右クリック／Def－　./ghosts/kiri/kiri.txt"_qs);
  EXPECT_EQ(h.sufPath, u"左クリック／Suf－　./ghosts/kiri/kiri.png"_qs);
  // With three ghosts loaded, number 4 is the cell after the last, so only the fixed prefixes and
  // (NoGhost) remain.
  h = HoverOf(4, home.path());
  EXPECT_EQ(h.tip, "");
  EXPECT_EQ(h.names, "(NoGhost)");
  EXPECT_EQ(h.maker, "");
  EXPECT_EQ(h.defPath, u"右クリック／Def－　"_qs);
  EXPECT_EQ(h.sufPath, u"左クリック／Suf－　"_qs);
}

TEST(ImageGrid, AnEmptyTableGivesAnEmptyGrid) {
  TempHome home;
  ASSERT_EQ(kavrelTest::loadHome(home), 0);
  int calls = 0;
  const QImage grid = BuildGrid(kDefaultChoice, [&](int, int) { ++calls; });
  EXPECT_EQ(calls, 0);
  // An empty table still gives one 90-pixel row of black background.
  EXPECT_EQ(grid.size(), QSize(504, 90));
  EXPECT_EQ(grid.pixelColor(100, 50), QColor(Qt::black));
}

TEST(ImageGrid, BitmapsSaveOnlyWhereARegularFileMayStand) {
  TempHome home;
  const QString path = GridImagePath(home.path(), kDefaultChoice);
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  save_targets::checkSaveTargets(path, [&] {
    QString error;
    const bool ok = SaveBitmap(picture, path, &error);
    // Success and an empty error text must always go together.
    EXPECT_EQ(ok, error.isEmpty()) << error.toStdString();
    return ok;
  });
}
