#pragma once
// Text with a one-pixel outline, readable on any picture (surface numbers, labels on sheets).
#include <QColor>
#include <QString>

class PictureBox;

// Draws `text` with its cell's top-left at (x, y); x or y below 1 count from the right or
// bottom edge. The outline is the text drawn at the eight neighbouring offsets.
void DrawOutlinedText(PictureBox& area, int x, int y, const QString& text, const QColor& colour, const QColor& outline);
