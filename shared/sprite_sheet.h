#pragma once
// Where a sprite lies on a ghost's sheet: cells of 48 x 64 pixels row by row, as many in a row
// as the sheet's width holds; the unyu side shows the lower 48 x 48 of its cell.
#include <QRect>

namespace spriteSheet {

inline constexpr int kCellWidth = 48;
inline constexpr int kCellHeight = 64;
// The unyu side's picture starts this far down its cell.
inline constexpr int kUnyuTop = 16;

// Cells in a row of a sheet `sheetWidth` wide (0 when it is narrower than a cell).
inline int cellsPerRow(int sheetWidth) { return sheetWidth > 0 ? sheetWidth / kCellWidth : 0; }

// Where sprite `k` lies on a sheet `sheetWidth` wide; a sheet narrower than a cell shows its
// top-left cell for every sprite; a sprite too far down for the coordinates gives an empty rect.
QRect cellOf(int k, int sheetWidth);

}  // namespace spriteSheet
