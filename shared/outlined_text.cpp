/*
 * Prints the text in the outline colour at the eight offsets around its place, then in its own
 * colour on top.
 */
#include "outlined_text.h"

#include "shared/picture_box.h"

void DrawOutlinedText(PictureBox& area, int x, int y, const QString& text, const QColor& colour, const QColor& outline) {
  if (x < 1) x = area.scaleWidth() + x;
  if (y < 1) y = area.scaleHeight() + y;
  static constexpr int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  for (const auto& d : kAround) area.print(x + d[0], y + d[1], text, outline);
  area.print(x, y, text, colour);
}
