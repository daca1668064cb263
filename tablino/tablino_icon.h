#pragma once
// Tablino's mark, drawn in code: a framed page with a dark header bar over a grid of cells,
// one of them holding a small face.
#include <QIcon>
#include <QImage>

// The mark in a square of `size` pixels, transparent around it.
QImage TablinoIconImage(int size);

// The window icon at the usual sizes.
QIcon TablinoIcon();
