#pragma once
// Glyphane's mark, drawn in code: a letter on the viewer's character grid with a slider below.
#include <QIcon>
#include <QImage>
#include "shared/program_icon.h"

// The mark in a square of `size` pixels, transparent around it.
QImage GlyphaneIconImage(int size);
// The same drawing for the installed icon files.
programIcon::Mark GlyphaneIconMark();
// The window icon at the usual sizes.
QIcon GlyphaneIcon();
