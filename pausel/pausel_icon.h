#pragma once
// Pausel's mark, drawn in code: a speech bubble whose letters are spaced by little beats.
#include <QIcon>
#include <QImage>
#include "shared/program_icon.h"

// The mark in a square of `size` pixels, transparent around it.
QImage PauselIconImage(int size);
// The same drawing for the installed icon files.
programIcon::Mark PauselIconMark();
// The window icon at the usual sizes.
QIcon PauselIcon();
