/*
 * Checks how a drawn surface table is split into bitmap pages: how many pages each output size
 * gets, how the files are named, and what a page holds when read back. Most tests paint a
 * synthetic table with stripedTable, whose header and rows each have a known colour. They pass it
 * to WritePages with a row count and a size, then read the written BMP files and probe single
 * pixels. A page copies the table one pixel in from its black outer frame, so a table point (x, y)
 * is looked for at (x + 1, y + 1) on the page. Two tests go through the real loader and renderer
 * first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "tablino/page_output.h"
#include "tablino/surface_table.h"
#include "tablino/table_source.h"
#include "test_support.h"

using mdlPages::OutputSize;
using testing_support::fixture;
using testing_support::TempHome;

namespace {

// A table picture of `rows` rows whose header and every row carry colours of their own.
QImage stripedTable(int rows) {
  QImage t(500, mdlTable::TableHeight(rows), QImage::Format_RGB32);
  QPainter p(&t);
  p.fillRect(0, 0, 500, 33, QColor(200, 100, 50));
  // Marks only the top-left pixel, so the tests can see that the header's corner lands at (1, 1)
  // on each page.
  p.fillRect(0, 0, 1, 1, QColor(1, 2, 3));
  // Row r fills y from 33 + 66 r downward; for r = 4 the colour is (80, 90, 170). The formula must
  // stay equal to rowColour's.
  for (int r = 0; r < rows; ++r) p.fillRect(0, 33 + r * 66, 500, 66, QColor(r * 20 % 256, 90, 250 - r * 20 % 250));
  return t;
}

QColor rowColour(int r) { return QColor(r * 20 % 256, 90, 250 - r * 20 % 250); }

}  // namespace

TEST(PageOutput, CountsPagesPerSizeUpToTheCutOff) {
  struct Case {
    OutputSize size;
    int rows;
    int pages;
  } cases[] = {
      {OutputSize::Card, 9, 3}, {OutputSize::A4, 9, 1},  {OutputSize::One, 9, 1},  {OutputSize::Card, 8, 2},
      {OutputSize::A4, 10, 1},  {OutputSize::A4, 11, 2}, {OutputSize::One, 0, 0},  {OutputSize::Card, 0, 0},
      // Rows of a page must start above 32736 pixels: 33 + p x 660 for A4, 33 + p x 264 for cards.
      {OutputSize::A4, 600, 50}, {OutputSize::Card, 600, 124}, {OutputSize::A4, 495, 50},
  };
  // Worked cut-off numbers: A4 page 51 would start at 33 + 50 x 660 = 33033, so 600 rows stop at
  // 50 pages instead of 60. Card page 125 would start at 32769, so 150 pages shrink to 124. Below
  // the cut-off counts round up: 9 rows at four per card give 3, and 11 rows at ten per sheet give
  // 2.
  for (const Case& c : cases)
    EXPECT_EQ(mdlPages::PageCount(c.size, c.rows), c.pages) << static_cast<int>(c.size) << " " << c.rows;
}

TEST(PageOutput, NamesFilesBySizeAndPageNumber) {
  TempHome home;
  struct Case {
    OutputSize size;
    QStringList names;
  } cases[] = {
      {OutputSize::Card, {"surfaceCard1.bmp", "surfaceCard2.bmp", "surfaceCard3.bmp"}},
      {OutputSize::A4, {"surfaceSheet1.bmp"}},
      {OutputSize::One, {"surfaceTable1.bmp"}},
  };
  const QImage table = stripedTable(9);
  for (const Case& c : cases) {
    // Each size has its own file prefix, so the three writes into one folder keep apart; pages are
    // numbered from 1.
    const mdlPages::PageOutput out = mdlPages::WritePages(table, 9, c.size, home.path());
    QStringList expected;
    for (const QString& n : c.names) expected << home.file(n);
    EXPECT_EQ(out.Written, expected);
    EXPECT_TRUE(out.Failed.isEmpty());
  }
}

TEST(PageOutput, CardPagesOfANineRowTableReadBackFramedWithHeaderAndRows) {
  TempHome home;
  const QImage table = stripedTable(9);
  const mdlPages::PageOutput out = mdlPages::WritePages(table, 9, OutputSize::Card, home.path());
  ASSERT_EQ(out.Written.size(), 3);
  // Four rows of 66 plus 45 gives 309; the 45 takes in the 33-pixel header together with the frame
  // and the bottom bar.
  const int height = 4 * 66 + 45;
  for (int page = 0; page < 3; ++page) {
    QImage img(out.Written[page], "BMP");
    ASSERT_FALSE(img.isNull()) << page;
    ASSERT_EQ(img.size(), QSize(502, height)) << "the last page keeps the full height";
    // Outer frame.
    EXPECT_EQ(img.pixelColor(0, 150), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(501, 150), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(250, 0), QColor(0, 0, 0));
    // The header, copied to (1, 1).
    EXPECT_EQ(img.pixelColor(1, 1), QColor(1, 2, 3));
    EXPECT_EQ(img.pixelColor(300, 20), QColor(200, 100, 50));
    // The page's first row.
    EXPECT_EQ(img.pixelColor(250, 34 + 30), rowColour(page * 4));
    // The bottom bar: black edge, dark band inside, the credit on the right.
    EXPECT_EQ(img.pixelColor(250, height - 1), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(1, height - 5), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(40, height - 5), QColor(16, 16, 16));
    bool credit = false;
    for (int y = height - 11; y < height - 1; ++y)
      for (int x = 352; x < 500; ++x) credit = credit || img.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_TRUE(credit);
  }
  // The last page holds row 8 alone; below it the white page shows its two frames.
  QImage last(out.Written[2], "BMP");
  // Row 8 takes the first band, y 34..99, so y = 130 falls in the empty second band.
  EXPECT_EQ(last.pixelColor(250, 34 + 66 + 30), QColor(255, 255, 255));
  EXPECT_EQ(last.pixelColor(1, 34 + 66 + 30), QColor(0, 0, 0));
  EXPECT_EQ(last.pixelColor(500, 34 + 66 + 30), QColor(0, 0, 0));
  EXPECT_EQ(last.pixelColor(2, 34 + 66 + 30), QColor(255, 255, 255));
}

TEST(PageOutput, OnePageHoldsEveryRow) {
  TempHome home;
  const mdlPages::PageOutput out = mdlPages::WritePages(stripedTable(13), 13, OutputSize::One, home.path());
  ASSERT_EQ(out.Written.size(), 1);
  QImage img(out.Written[0], "BMP");
  // With One the page grows with the rows: 13 x 66 + 45 = 903, and row 12 starts at y = 34 + 792.
  EXPECT_EQ(img.size(), QSize(502, 13 * 66 + 45));
  EXPECT_EQ(img.pixelColor(250, 34 + 12 * 66 + 30), rowColour(12));
}

TEST(PageOutput, StopsAtAPageThatCannotBeSaved) {
  TempHome home;
  const mdlPages::PageOutput out =
      mdlPages::WritePages(stripedTable(9), 9, OutputSize::Card, home.file(QStringLiteral("missing/folder/")));
  EXPECT_TRUE(out.Written.isEmpty());
  EXPECT_EQ(out.Failed, home.file(QStringLiteral("missing/folder/surfaceCard1.bmp")));
}

TEST(PageOutput, MessageListsThePathsOneALine) {
  EXPECT_EQ(mdlPages::WrittenMessage({QStringLiteral("/h/surfaceCard1.bmp"), QStringLiteral("/h/surfaceCard2.bmp")}),
            QStringLiteral("/h/surfaceCard1.bmp\n/h/surfaceCard2.bmp\nを出力しました｡"));
}

TEST(PageOutput, WritesTheSampleGhostsFirstA4PageForAPerson) {
  TempHome home;
  const mdlTableSource::LoadResult loaded = mdlTableSource::LoadTableGhost(fixture(QStringLiteral("ghosts/kiri/kiri.txt")));
  ASSERT_TRUE(loaded.Loaded);
  const mdlTable::TableDrawing d = mdlTable::RenderTable(loaded.Ghost, mdlTable::DisplayMode::Block, home.path());
  ASSERT_TRUE(d.Drawn);
  // A4 pages are sized for ten rows, just as card pages are sized for four.
  const mdlPages::PageOutput out = mdlPages::WritePages(d.Picture, d.RowCount, OutputSize::A4, home.path());
  ASSERT_EQ(out.Written.size(), 1);
  QImage page(out.Written[0], "BMP");
  ASSERT_EQ(page.size(), QSize(502, 10 * 66 + 45));
  // The header and the first sprite cell came over unchanged.
  for (QPoint at : {QPoint(250, 10), QPoint(30, 33 + 50), QPoint(260, 33 + 66 + 55)})
    EXPECT_EQ(page.pixelColor(at + QPoint(1, 1)), d.Picture.pixelColor(at)) << at.x() << "," << at.y();
  EXPECT_TRUE(page.save(testing_support::outputPath(QStringLiteral("tablino_page_kiri.png")), "PNG"));
}

TEST(PageOutput, ATableBeyondTheSixteenBitRangeIsCutOffAtThePageThatWouldStartPastIt) {
  TempHome home;
  // Every surface defined: 820 rows, 54153 pixels high.
  QImage sheet(480, 640, QImage::Format_RGB32);
  sheet.fill(QColor(250, 240, 230));
  sheet.save(home.file(QStringLiteral("all.png")), "PNG");
  const QString path = home.write(QStringLiteral("all.txt"), QStringLiteral("PLG3\nsakura=全部,unyu=う\nsurfacefile=all.png\n0-8192:0\n"));
  const mdlTableSource::LoadResult loaded = mdlTableSource::LoadTableGhost(path);
  ASSERT_TRUE(loaded.Loaded);
  const mdlTable::TableDrawing d = mdlTable::RenderTable(loaded.Ghost, mdlTable::DisplayMode::Block, home.path());
  ASSERT_TRUE(d.Drawn);
  // 8193 surfaces at ten per row give 820 rows, and 33 + 820 x 66 = 54153 pixels.
  ASSERT_EQ(d.RowCount, 820);
  // The bottom of the picture was drawn too: the last row holds 8190..8192.
  EXPECT_EQ(d.Picture.pixelColor(2 * 50 + 30, mdlTable::TableHeight(819) + 50), QColor(250, 240, 230));
  EXPECT_EQ(d.Picture.pixelColor(3 * 50 + 30, mdlTable::TableHeight(819) + 50), QColor(0, 16, 16));

  const mdlPages::PageOutput out = mdlPages::WritePages(d.Picture, d.RowCount, OutputSize::A4, home.path());
  // 82 pages would be needed, but page 51 would start at 33033, past the limit, so only 50 are
  // written and none fails.
  ASSERT_EQ(out.Written.size(), 50);
  EXPECT_TRUE(out.Failed.isEmpty());
  EXPECT_EQ(out.Written.last(), home.file(QStringLiteral("surfaceSheet50.bmp")));
  // Page 50 holds rows 490..499, starting 32373 pixels down the table.
  const QImage last(out.Written.last(), "BMP");
  EXPECT_EQ(last.size(), QSize(502, 10 * 66 + 45));
  // x = 31 and y = 34 + 9 x 66 + 50 fall in slot 0 of the page's tenth row, which is surface 4990;
  // its sprite shows the sheet colour.
  EXPECT_EQ(last.pixelColor(31, 34 + 9 * 66 + 50), QColor(250, 240, 230));
}
