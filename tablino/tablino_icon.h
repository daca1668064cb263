#pragma once
// Tablino's mark, drawn in code: a framed page with a dark header bar over a grid of cells,
// one of them holding a small face.
#include <QIcon>
#include <QImage>
#include "shared/program_icon.h"

// The mark in a square of `size` pixels, transparent around it.
QImage TablinoIconImage(int size);
// The same drawing for the installed icon files.
programIcon::Mark TablinoIconMark();

// The window icon at the usual sizes.
QIcon TablinoIcon();
