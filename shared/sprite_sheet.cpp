#include "sprite_sheet.h"

#include <climits>
#include <cstdint>

namespace spriteSheet {

QRect cellOf(int k, int sheetWidth) {
  const int perRow = cellsPerRow(sheetWidth);
  if (perRow <= 0) return QRect(0, 0, kCellWidth, kCellHeight);
  const int64_t column = k % perRow;
  const int64_t row = k / perRow;
  const int64_t y = row * kCellHeight;
  // A sprite far beyond the sheet finds nothing to copy rather than wrapping around.
  if (y > INT_MAX / 2) return QRect();
  return QRect(static_cast<int>(column * kCellWidth), static_cast<int>(y), kCellWidth, kCellHeight);
}

}  // namespace spriteSheet
