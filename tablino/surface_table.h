#pragma once
// The surface table: which surface numbers of a ghost get a cell, in which row and slot, and
// the picture of those cells under a header with the ghost's name.
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

namespace mdlTable {

inline constexpr int kTableWidth = 500;
inline constexpr int kHeaderHeight = 33;
inline constexpr int kRowHeight = 66;
inline constexpr int kCellWidth = 50;
inline constexpr int kCellsPerRow = 10;
// Surface numbers walked when the table is laid out.
inline constexpr int kLastSurface = 8192;
// Surfaces shown whatever the ghost defines.
inline constexpr int kAlwaysShown = 20;

// In the order of the option buttons `optSufLoad`.
enum class DisplayMode { Block = 0, Single = 1, Hybrid = 2 };

// What the table needs of a ghost: its name, its sheet and the sprite of every surface number
// the table may look at (-2 undefined).
struct TableGhost {
  QString SakuraName;
  QString SurfaceFilePath;
  // Index = surface number, 0 .. kLastSurface + 4 (a block of five may look past the walk).
  std::vector<int> Sprites;
  int spriteOf(int n) const;
  bool defined(int n) const { return spriteOf(n) != -2; }
};

struct TableCell {
  int Surface = 0;
  int Row = 0;
  int Slot = 0;
  bool operator==(const TableCell&) const = default;
};

struct TableLayout {
  std::vector<TableCell> Cells;
  int RowCount = 0;
};

TableLayout LayoutTable(const TableGhost& ghost, DisplayMode mode);

// Sprites a sheet holds: whole cells across times whole cells down.
int SpriteCount(QSize sheet);
// A sprite that can be drawn from the sheet; others show only their number, in grey.
bool SpriteInSheet(int sprite, QSize sheet);

// Strips of the wallpaper ("wall.jpg"); 0 means the rows get the plain colour.
int WallpaperRows(const QImage& wall);
QImage LoadWallpaper(const QString& folder);

// Height of a table of `rows` rows.
inline int TableHeight(int rows) { return kHeaderHeight + rows * kRowHeight; }

// Draws the header and the laid-out cells into a new picture.
QImage DrawTable(const TableGhost& ghost, const TableLayout& layout, const QImage& sheet, const QImage& wall);

// Where a cell's number stands, from the cell's top-left corner: just inside the frame, where
// a sprite has hair or background rather than the face.
inline constexpr int kNumberLeft = 3;
inline constexpr int kNumberTop = 1;
inline constexpr int kNumberPoints = 11;
inline constexpr int kGreyNumberPoints = 8;

// A finished table for the view and the pages.
struct TableDrawing {
  bool Drawn = false;
  QImage Picture;
  int RowCount = 0;
  QString Error;
};
// Loads the wallpaper from `folder` and the ghost's sheet, lays the table out and draws it.
// Without a readable sheet nothing is drawn.
TableDrawing RenderTable(const TableGhost& ghost, DisplayMode mode, const QString& folder);

}  // namespace mdlTable
