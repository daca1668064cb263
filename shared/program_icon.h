#pragma once
// The programs' icons are drawn by code on a square of a few dozen units; this turns such a
// drawing into a picture of any size and into the window icon, and the install step writes the
// same drawing out as scalable and pixel files, so there is one drawing per icon.
#include <QIcon>
#include <QImage>

class QPainter;

namespace programIcon {

// Draws the mark on a painter already scaled to units; `px` is the size of one unit in pixels,
// so a mark can keep its outlines a pixel wide and leave out fine detail when small.
using Painter = void (*)(QPainter& p, double px);

struct Mark {
  double units = 48;
  Painter paint = nullptr;
};

// The sizes of the window icon.
inline constexpr int kWindowSizes[] = {16, 22, 32, 48, 64};

// The mark in a square of `size` pixels (at least one), transparent around it.
QImage image(const Mark& mark, int size);

// The window icon at kWindowSizes.
QIcon icon(const Mark& mark);

// Draws the mark on any paint device as a square of `size` units (an SVG page, a printer).
void paint(QPainter& p, const Mark& mark, double size);

}  // namespace programIcon
