/*
 * Lays out and draws a ghost's surface table. LayoutTable walks surface numbers 0 to kLastSurface
 * and gives each shown number a row and one of ten slots. DrawTable paints the header, one
 * wallpaper strip per row and every cell. RenderTable loads the wallpaper and the sprite sheet,
 * then runs the layout and the drawing. A surface whose sprite lies inside the sheet shows that
 * sprite with an outlined white number. An undefined surface, or one whose sprite is outside the
 * sheet, shows only a smaller grey number.
 */
#include "surface_table.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "shared/fonts.h"
#include "shared/picture_file.h"
#include "shared/sprite_sheet.h"

namespace mdlTable {
namespace {

const QColor kHeaderColour(16, 16, 16);
const QColor kPlainRowColour(0, 16, 16);
const QColor kGrey(127, 127, 127);
const QColor kCellFrame(96, 96, 96);
const QColor kCellBack(255, 255, 255);

// A new row starts before 100, 200 ... 900, then before every thousand.
bool hybridBreak(int n) {
  if (n < 100) return false;
  // For example, 250 gives false and 300 true; 1500 gives false and 2000 true.
  return n < 1000 ? n % 100 == 0 : n % 1000 == 0;
}

QFont tableFont(double points) {
  // The pictures must look the same whoever draws them, the window's start-up or not.
  registerFontSubstitutions();
  QFont font(QString::fromUtf16(kPGothicFont));
  // A pixel size rather than a point size, so the glyphs are the same size in every picture
  // whatever device it is drawn on.
  font.setPixelSize(pointsToPixels(points));
  // Crisp glyphs keep the outline of the white numbers clean.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// Text whose cell top-left is (x, y), like a picture area's print.
void print(QPainter& p, int x, int y, const QString& text, const QColor& colour) {
  p.setPen(colour);
  // drawText places text by its baseline, so the ascent is added to turn the cell's top edge into
  // a baseline.
  p.drawText(x, y + p.fontMetrics().ascent(), text);
}

void printOutlined(QPainter& p, int x, int y, const QString& text) {
  // The eight one-pixel neighbours: drawing the text in black at each of them and then in white at
  // the centre gives a one-pixel black outline.
  static constexpr int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  const int ascent = p.fontMetrics().ascent();
  p.setPen(QColor(0, 0, 0));
  for (const auto& d : kAround) p.drawText(x + d[0], y + d[1] + ascent, text);
  p.setPen(QColor(255, 255, 255));
  p.drawText(x, y + ascent, text);
}

void drawHeader(QPainter& p, const QString& sakuraName) {
  p.fillRect(0, 0, kTableWidth, kHeaderHeight, kHeaderColour);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(Qt::NoBrush);
  // One pixel less in each direction, because a rectangle outlined with a one-pixel pen covers one
  // pixel more than its width and height.
  p.drawRect(0, 0, kTableWidth - 1, kHeaderHeight - 1);
  p.setFont(tableFont(14));
  print(p, 8, 6, QStringLiteral("ゴースト「") + sakuraName + QStringLiteral("」"), QColor(255, 255, 255));
  p.setFont(tableFont(11));
  // The subtitle starts 160 pixels from the right edge, on the same dark bar.
  print(p, kTableWidth - 160, 15, QStringLiteral("～ Surface Table ～"), QColor(255, 255, 255));
}

}  // namespace

int TableGhost::spriteOf(int n) const {
  // A negative number, or one past the end of Sprites, counts as undefined (-2) instead of being
  // read.
  if (n < 0 || static_cast<size_t>(n) >= Sprites.size()) return -2;
  return Sprites[static_cast<size_t>(n)];
}

TableLayout LayoutTable(const TableGhost& ghost, DisplayMode mode) {
  TableLayout layout;
  // Row -1 with a full slot count makes the first placed cell open row 0.
  int row = -1;
  int slot = kCellsPerRow;
  bool forceRow = false;
  bool blockShown = false;
  for (int n = 0; n <= kLastSurface; ++n) {
    // The break is remembered, so it takes effect at the next cell placed, not at n itself.
    if (mode == DisplayMode::Hybrid && hybridBreak(n)) forceRow = true;
    // Hybrid shows blocks of five below 100 and single surfaces from 100 on.
    const bool inBlocks = mode == DisplayMode::Block || (mode == DisplayMode::Hybrid && n < 100);
    bool cell;
    if (inBlocks) {
      // A block is decided once, at its first number, and the decision holds for all five. For
      // example, if only 23 is defined, 20 to 24 all get cells. The look-ahead reaches n + 4, past
      // kLastSurface for the last block.
      if (n % 5 == 0) {
        blockShown = false;
        for (int k = n; k < n + 5 && !blockShown; ++k) blockShown = ghost.defined(k);
      }
      cell = blockShown;
    } else {
      cell = ghost.defined(n);
    }
    // Numbers 0 to 19 always get a cell even when undefined; DrawTable then gives them a grey
    // number.
    if (n < kAlwaysShown) cell = true;
    if (!cell) continue;
    // A new row opens when ten cells are already in the current one, or when a hybrid break is
    // pending.
    if (row < 0 || slot >= kCellsPerRow || forceRow) {
      ++row;
      slot = 0;
      forceRow = false;
    }
    layout.Cells.push_back({n, row, slot});
    ++slot;
  }
  // Twenty always-shown cells at ten a row mean every layout has at least two rows.
  layout.RowCount = row + 1;
  return layout;
}

int SpriteCount(QSize sheet) {
  // An empty or invalid size gives 0, so no sprite counts as inside; integer division drops any
  // partial row of cells at the bottom of the sheet.
  if (sheet.width() <= 0 || sheet.height() <= 0) return 0;
  return spriteSheet::cellsPerRow(sheet.width()) * (sheet.height() / spriteSheet::kCellHeight);
}

bool SpriteInSheet(int sprite, QSize sheet) { return sprite >= 0 && sprite < SpriteCount(sheet); }

// Whole 66-pixel strips only: a wallpaper 200 pixels tall gives 3 strips and leaves 2 pixels
// unused.
int WallpaperRows(const QImage& wall) { return wall.isNull() ? 0 : wall.height() / kRowHeight; }

QImage LoadWallpaper(const QString& folder) {
  QImage wall;
  // A missing or unreadable file gives a null image, which WallpaperRows counts as 0 strips.
  if (!LoadPictureFile(wall, folder + QStringLiteral("wall.jpg"))) return {};
  return wall;
}

QImage DrawTable(const TableGhost& ghost, const TableLayout& layout, const QImage& sheet, const QImage& wall) {
  // Header plus 66 pixels a row: 3 rows give 33 + 198 = 231 pixels.
  QImage picture(kTableWidth, TableHeight(layout.RowCount), QImage::Format_RGB32);
  // The plain row colour under everything is what remains visible where no wallpaper strip covers.
  picture.fill(kPlainRowColour);
  QPainter p(&picture);
  drawHeader(p, ghost.SakuraName);

  const int strips = WallpaperRows(wall);
  if (strips > 0) {
    for (int r = 0; r < layout.RowCount; ++r) {
      // Strips repeat from the top of the wallpaper: with 3 strips, row 4 uses strip 1.
      const int strip = r % strips;
      // A wallpaper narrower than the table leaves the plain colour beside it.
      p.drawImage(QPoint(0, kHeaderHeight + r * kRowHeight), wall,
                  QRect(0, strip * kRowHeight, std::min(kTableWidth, wall.width()), kRowHeight));
    }
  }

  // Sprites first, then the numbers of each kind in one go: a font change per cell costs
  // more than the drawing itself.
  const QSize sheetSize = sheet.size();
  std::vector<const TableCell*> white, grey;
  for (const TableCell& c : layout.Cells) {
    const int sprite = ghost.spriteOf(c.Surface);
    // Grey cells cover undefined always-shown surfaces, the undefined members of a shown block,
    // and sprites past the sheet's end.
    if (sprite == -2 || !SpriteInSheet(sprite, sheetSize)) {
      grey.push_back(&c);
      continue;
    }
    const int x = c.Slot * kCellWidth;
    const int y = kHeaderHeight + c.Row * kRowHeight;
    // The frame colour fills the whole 50 x 66 cell; the sprite area is inset by one pixel, so the
    // frame shows wherever the sprite cell does not cover.
    p.fillRect(x, y, kCellWidth, kRowHeight, kCellFrame);
    p.fillRect(x + 1, y + 1, spriteSheet::kCellWidth, spriteSheet::kCellHeight, kCellBack);
    p.drawImage(QPoint(x + 1, y + 1), sheet, spriteSheet::cellOf(sprite, sheetSize.width()));
    white.push_back(&c);
  }
  auto cellX = [](const TableCell* c) { return c->Slot * kCellWidth + kNumberLeft; };
  auto cellY = [](const TableCell* c) { return kHeaderHeight + c->Row * kRowHeight + kNumberTop; };
  p.setFont(tableFont(kNumberPoints));
  for (const TableCell* c : white) printOutlined(p, cellX(c), cellY(c), QString::number(c->Surface));
  p.setFont(tableFont(kGreyNumberPoints));
  for (const TableCell* c : grey) print(p, cellX(c), cellY(c), QString::number(c->Surface), kGrey);
  return picture;
}

TableDrawing RenderTable(const TableGhost& ghost, DisplayMode mode, const QString& folder) {
  TableDrawing d;
  const QImage wall = LoadWallpaper(folder);
  QImage sheet;
  // A failed load and a null image both count as unreadable; an empty path gets its own message.
  if (!LoadPictureFile(sheet, ghost.SurfaceFilePath) || sheet.isNull()) {
    d.Error = ghost.SurfaceFilePath.isEmpty() ? QStringLiteral("the ghost has no sprite sheet")
                                              : QStringLiteral("cannot read the sprite sheet %1").arg(ghost.SurfaceFilePath);
    return d;
  }
  const TableLayout layout = LayoutTable(ghost, mode);
  d.Picture = DrawTable(ghost, layout, sheet, wall);
  d.RowCount = layout.RowCount;
  d.Drawn = true;
  return d;
}

}  // namespace mdlTable
