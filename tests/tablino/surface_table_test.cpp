/*
 * Tests how a surface table is laid out and drawn from a loaded ghost definition. Each test writes
 * a definition and a 4 x 4 sheet of 48 x 64 cells (sixteen sprites) into a temporary folder and
 * loads it through the table source. It then either lays the table out in a display mode or
 * renders the picture. Layout checks count cells per row, list the surfaces shown with a grey
 * number, and list the first surface of each row. Drawing checks probe pixels, with a cell 50
 * pixels wide per slot and a row 66 pixels high below a 33-pixel header.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <map>
#include <vector>

#include "tablino/surface_table.h"
#include "tablino/table_source.h"
#include "test_support.h"

using mdlTable::DisplayMode;
using testing_support::fixture;
using testing_support::TempHome;

namespace {

// A sheet of `columns` x `rows` cells, each filled with a colour of its own.
QImage cellSheet(int columns, int rows) {
  QImage sheet(columns * 48, rows * 64, QImage::Format_RGB32);
  QPainter p(&sheet);
  for (int k = 0; k < columns * rows; ++k)
    p.fillRect((k % columns) * 48, (k / columns) * 64, 48, 64, QColor(10 + k * 7 % 240, 200 - k * 3 % 180, 60));
  return sheet;
}

QColor cellColour(int k) { return QColor(10 + k * 7 % 240, 200 - k * 3 % 180, 60); }

// A definition of the ghost "テスト" with the given surface items and a 4 x 4 sheet beside it.
QString writeGhost(const TempHome& home, const QString& surfaces) {
  // A 4 x 4 sheet is 192 x 256 pixels, the same sheet size the layout test passes in.
  cellSheet(4, 4).save(home.file(QStringLiteral("t.png")), "PNG");
  return home.write(QStringLiteral("t.txt"), QStringLiteral("PLG3\nsakura=テスト,unyu=うに\nsurfacefile=t.png\n") + surfaces);
}

mdlTable::TableGhost load(const QString& path) {
  const mdlTableSource::LoadResult r = mdlTableSource::LoadTableGhost(path);
  // A failed load shows the report but still returns the ghost, so the test goes on.
  EXPECT_TRUE(r.Loaded) << r.Report.toStdString();
  return r.Ghost;
}

std::vector<int> cellsPerRow(const mdlTable::TableLayout& layout) {
  std::vector<int> counts(static_cast<size_t>(layout.RowCount), 0);
  // at() throws if a cell names a row at or past RowCount.
  for (const auto& c : layout.Cells) ++counts.at(static_cast<size_t>(c.Row));
  return counts;
}

std::vector<int> greyNumbers(const mdlTable::TableGhost& g, const mdlTable::TableLayout& layout, QSize sheet) {
  std::vector<int> grey;
  for (const auto& c : layout.Cells)
    if (!g.defined(c.Surface) || !mdlTable::SpriteInSheet(g.spriteOf(c.Surface), sheet)) grey.push_back(c.Surface);
  return grey;
}

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  // Both ends are included, so range(1, 9) gives nine numbers.
  for (int n = from; n <= to; ++n) v.push_back(n);
  return v;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

}  // namespace

// In every case surfaces 0..19 fill the first two rows, grey where undefined. Block mode shows
// blocks of five around each defined surface, such as 50..54 for 50, and packs two blocks into a
// row. The walk ends at 8192, so block 8190..8194 keeps three cells. Single mode adds only the
// defined surfaces after 19. Hybrid uses blocks below 100 and single cells above, starting a row
// at each new hundred or thousand.
TEST(SurfaceTable, LaysOutRowsCellsAndGreyNumbersPerMode) {
  struct Case {
    const char* what;
    QString surfaces;
    DisplayMode mode;
    std::vector<int> perRow;
    std::vector<int> grey;
    std::vector<int> firstOfRow;
  } cases[] = {
      {"only 0 and 10, blocks", QStringLiteral("0:0\n10:10\n"), DisplayMode::Block, {10, 10},
       join({range(1, 9), range(11, 19)}), {0, 10}},
      {"only 0 and 10, single", QStringLiteral("0:0\n10:10\n"), DisplayMode::Single, {10, 10},
       join({range(1, 9), range(11, 19)}), {0, 10}},
      {"0-11 and 50, blocks", QStringLiteral("0-11:*\n50:5\n"), DisplayMode::Block, {10, 10, 5},
       join({range(12, 19), range(51, 54)}), {0, 10, 50}},
      {"0-11 and 50, single", QStringLiteral("0-11:*\n50:5\n"), DisplayMode::Single, {10, 10, 1}, range(12, 19),
       {0, 10, 50}},
      // The break at 200 waits for the next cell placed, which is 250.
      {"hybrid 100, 101, 250", QStringLiteral("0:0\n10:10\n100:1\n101:2\n250:3\n"), DisplayMode::Hybrid,
       {10, 10, 2, 1}, join({range(1, 9), range(11, 19)}), {0, 10, 100, 250}},
      {"hybrid blocks below 100", QStringLiteral("0:0\n10:10\n37:3\n99:4\n"), DisplayMode::Hybrid, {10, 10, 10},
       join({range(1, 9), range(11, 19), range(35, 36), range(38, 39), range(95, 98)}), {0, 10, 35}},
      {"hybrid breaks at hundreds and thousands", QStringLiteral("0:0\n10:10\n998-1001:1\n2500:2\n"),
       DisplayMode::Hybrid, {10, 10, 2, 2, 1}, join({range(1, 9), range(11, 19)}), {0, 10, 998, 1000, 2500}},
      {"blocks fill rows of ten across blocks", QStringLiteral("0:0\n10:10\n20:1\n25:1\n30:1\n"), DisplayMode::Block,
       {10, 10, 10, 5}, join({range(1, 9), range(11, 19), range(21, 24), range(26, 29), range(31, 34)}), {0, 10, 20, 30}},
      {"sprites beyond the sheet", QStringLiteral("0:0\n10:10\n11:16\n12:400\n13:-1\n"), DisplayMode::Single, {10, 10},
       join({range(1, 9), range(11, 19)}), {0, 10}},
      {"the last block stops at the end of the walk", QStringLiteral("0:0\n10:10\n8192:2\n"), DisplayMode::Block,
       {10, 10, 3}, join({range(1, 9), range(11, 19), range(8190, 8191)}), {0, 10, 8190}},
  };
  // The sheet holds sixteen sprites, so sprite 16 and above, and negative sprites, give grey
  // numbers.
  const QSize sheet(4 * 48, 4 * 64);
  for (const Case& c : cases) {
    TempHome home;
    const mdlTable::TableGhost g = load(writeGhost(home, c.surfaces));
    const mdlTable::TableLayout layout = mdlTable::LayoutTable(g, c.mode);
    EXPECT_EQ(cellsPerRow(layout), c.perRow) << c.what;
    EXPECT_EQ(greyNumbers(g, layout, sheet), c.grey) << c.what;
    std::vector<int> firsts;
    for (const auto& cell : layout.Cells)
      if (cell.Slot == 0) firsts.push_back(cell.Surface);
    EXPECT_EQ(firsts, c.firstOfRow) << c.what;
  }
}

TEST(SurfaceTable, CountsWholeCellsOfTheSheet) {
  struct Case {
    QSize sheet;
    int sprites;
  } cases[] = {{{192, 256}, 16}, {{300, 192}, 18}, {{47, 640}, 0}, {{480, 63}, 0}, {{0, 0}, 0}};
  // Only whole 48 x 64 cells count: 300 x 192 holds 6 columns (288 px) by 3 rows, which is 18
  // sprites. A side shorter than one cell gives none.
  for (const Case& c : cases) EXPECT_EQ(mdlTable::SpriteCount(c.sheet), c.sprites) << c.sheet.width() << "x" << c.sheet.height();
  // Sprite indexes run from 0 to count - 1.
  EXPECT_TRUE(mdlTable::SpriteInSheet(15, {192, 256}));
  EXPECT_FALSE(mdlTable::SpriteInSheet(16, {192, 256}));
  EXPECT_FALSE(mdlTable::SpriteInSheet(-1, {192, 256}));
}

TEST(SurfaceTable, DrawsHeaderSpritesAndPlainRows) {
  TempHome home;
  const mdlTable::TableGhost g = load(writeGhost(home, QStringLiteral("0-11:*\n50:5\n")));
  const mdlTable::TableDrawing d = mdlTable::RenderTable(g, DisplayMode::Block, home.path());
  ASSERT_TRUE(d.Drawn) << d.Error.toStdString();
  EXPECT_EQ(d.RowCount, 3);
  // Three rows under the 33-pixel header make 33 + 198 = 231 pixels of height at 500 pixels of
  // width.
  EXPECT_EQ(d.Picture.size(), QSize(500, 33 + 3 * 66));

  // Header: black frame around the dark box.
  EXPECT_EQ(d.Picture.pixelColor(0, 0), QColor(0, 0, 0));
  EXPECT_EQ(d.Picture.pixelColor(499, 32), QColor(0, 0, 0));
  EXPECT_EQ(d.Picture.pixelColor(250, 1), QColor(16, 16, 16));
  // Surface 7 (row 0, slot 7) shows sprite 7: its colour low in the cell, where no number is.
  EXPECT_EQ(d.Picture.pixelColor(7 * 50 + 30, 33 + 60), cellColour(7));
  // Surface 50 (row 2, slot 0) shows sprite 5.
  EXPECT_EQ(d.Picture.pixelColor(30, 33 + 2 * 66 + 60), cellColour(5));
  // Without "wall.jpg" the rest of a row is the plain colour; so is a grey-numbered cell below
  // its number.
  EXPECT_EQ(d.Picture.pixelColor(7 * 50 + 25, 33 + 2 * 66 + 40), QColor(0, 16, 16));
  EXPECT_EQ(d.Picture.pixelColor(4 * 50 + 25, 33 + 66 + 50), QColor(0, 16, 16));
  // The cell's white number stands at its top left, outlined in black.
  bool white = false;
  for (int y = 34; y < 50 && !white; ++y)
    for (int x = 1; x < 20 && !white; ++x) white = d.Picture.pixelColor(7 * 50 + x, y) == QColor(255, 255, 255);
  EXPECT_TRUE(white);
}

TEST(SurfaceTable, PaintsRowsWithWallpaperStripsInTurn) {
  TempHome home;
  const mdlTable::TableGhost g = load(writeGhost(home, QStringLiteral("0:0\n10:10\n50:1\n")));
  // Two strips, red and blue, and a spare strip of 30 pixels that is never used.
  QImage wall(500, 2 * 66 + 30, QImage::Format_RGB32);
  wall.fill(QColor(0, 255, 0));
  QPainter(&wall).fillRect(0, 0, 500, 66, QColor(255, 0, 0));
  QPainter(&wall).fillRect(0, 66, 500, 66, QColor(0, 0, 255));
  // JPEG is lossy, which is why near() allows 24 per channel.
  ASSERT_TRUE(wall.save(home.file(QStringLiteral("wall.jpg")), "JPEG", 95));

  const mdlTable::TableDrawing d = mdlTable::RenderTable(g, DisplayMode::Block, home.path());
  ASSERT_EQ(d.RowCount, 3);
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
  };
  // Cells of grey numbers leave the wallpaper visible below their number.
  EXPECT_TRUE(near(d.Picture.pixelColor(125, 33 + 40), QColor(255, 0, 0)));
  EXPECT_TRUE(near(d.Picture.pixelColor(125, 33 + 66 + 40), QColor(0, 0, 255)));
  // Row 2 takes the red strip again, so the strips are reused in turn from the top; x = 400 is
  // slot 8, past that row's five cells.
  EXPECT_TRUE(near(d.Picture.pixelColor(400, 33 + 2 * 66 + 40), QColor(255, 0, 0)));
}

TEST(SurfaceTable, AWallpaperLowerThanOneStripCountsAsNone) {
  // Strips are 66 pixels high and only whole ones count: 65 gives none, 132 gives two, and a null
  // image gives none.
  EXPECT_EQ(mdlTable::WallpaperRows(QImage(500, 65, QImage::Format_RGB32)), 0);
  EXPECT_EQ(mdlTable::WallpaperRows(QImage(500, 132, QImage::Format_RGB32)), 2);
  EXPECT_EQ(mdlTable::WallpaperRows(QImage()), 0);
}

TEST(SurfaceTable, DrawsNothingWithoutASheet) {
  TempHome home;
  const QString path = home.write(QStringLiteral("t.txt"), QStringLiteral("PLG3\nsakura=a,unyu=b\nsurfacefile=none.png\n0:0\n10:10\n"));
  const mdlTable::TableGhost g = load(path);
  // The definition loads even though none.png is missing; only the drawing fails.
  const mdlTable::TableDrawing d = mdlTable::RenderTable(g, DisplayMode::Block, home.path());
  EXPECT_FALSE(d.Drawn);
  EXPECT_EQ(d.RowCount, 0);
  EXPECT_FALSE(d.Error.isEmpty());
}

TEST(SurfaceTable, DrawsTheSampleGhostForAPerson) {
  TempHome home;
  const mdlTable::TableGhost g = load(fixture(QStringLiteral("ghosts/kiri/kiri.txt")));
  const mdlTable::TableDrawing d = mdlTable::RenderTable(g, DisplayMode::Hybrid, home.path());
  ASSERT_TRUE(d.Drawn);
  EXPECT_EQ(d.RowCount, 3);
  // Saved so a person can look at it.
  EXPECT_TRUE(d.Picture.save(testing_support::outputPath(QStringLiteral("tablino_table_kiri.png")), "PNG"));
}
