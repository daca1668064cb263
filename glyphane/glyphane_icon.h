#pragma once
// Glyphane's mark, drawn in code: a letter on the viewer's character grid with a slider below.
#include <QIcon>
#include <QImage>

// The mark in a square of `size` pixels, transparent around it.
QImage GlyphaneIconImage(int size);
// The window icon at the usual sizes.
QIcon GlyphaneIcon();
