#pragma once
// Pelorin's own pictures: the sprite sheet of its built-in ghost (ＰＬたん and うにゅうモドキ)
// and the small logo in the window's corner. Everything is drawn in code at start-up.
#include <QImage>
#include <QPainter>

#include "shared/sprite_sheet.h"

namespace builtinArt {

using spriteSheet::kCellHeight;
using spriteSheet::kCellWidth;
inline constexpr int kSpriteCount = 13;
inline constexpr int kCellsPerRow = 4;

// One sprite of the sheet in the 48 x 64 coordinates of its cell; the caller may scale the
// painter, so larger pictures of the two characters stay sharp.
void DrawSprite(QPainter& p, int sprite);

}  // namespace builtinArt

// Sprites 0-9 and 12 are ＰＬたん (whole cell), 10 and 11 うにゅうモドキ (lower 48 x 48 of the cell).
QImage BuiltInSpriteSheet();

// The logo is drawn in two steps: LogoMask() ORed over the background (white where the logo
// is, black elsewhere), then LogoImage() ANDed (the logo's colours, white elsewhere).
QImage LogoImage();
QImage LogoMask();
