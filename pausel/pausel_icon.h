#pragma once
// Pausel's mark, drawn in code: a speech bubble whose letters are spaced by little beats.
#include <QIcon>
#include <QImage>

// The mark in a square of `size` pixels, transparent around it.
QImage PauselIconImage(int size);
// The window icon at the usual sizes.
QIcon PauselIcon();
