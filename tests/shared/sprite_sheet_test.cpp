/*
 * Checks how a sprite number maps to its 48 by 64 cell, row after row across the sheet's width.
 */
#include "shared/sprite_sheet.h"

#include <gtest/gtest.h>

TEST(SpriteSheet, CellsRunRowByRow) {
  struct Case {
    int sprite, sheetWidth;
    QRect want;
  };
  // A sheet narrower than one cell counts as one column; sprite 1000 on width 480 is 10 cells per
  // row, so row 100, y 6400; sprites whose position overflows give an empty rect.
  const Case cases[] = {
      {0, 192, QRect(0, 0, 48, 64)},    {3, 192, QRect(144, 0, 48, 64)},       {4, 192, QRect(0, 64, 48, 64)},
      {7, 300, QRect(48, 64, 48, 64)},  {5, 47, QRect(0, 0, 48, 64)},          {2, 0, QRect(0, 0, 48, 64)},
      {2000000000, 48, QRect()},        {40000000, 48, QRect()},               {1000, 480, QRect(0, 6400, 48, 64)},
  };
  for (const Case& c : cases) EXPECT_EQ(spriteSheet::cellOf(c.sprite, c.sheetWidth), c.want) << c.sprite << " on " << c.sheetWidth;
  EXPECT_EQ(spriteSheet::cellsPerRow(300), 6);
  EXPECT_EQ(spriteSheet::cellsPerRow(-5), 0);
}
