#pragma once
// Melodane's own mark, drawn in code: two beamed notes on a round teal record with a small
// speech bubble, so the player carries no picture files.
#include <QIcon>
#include <QImage>
#include "shared/program_icon.h"

// The mark in a square of `size` pixels, transparent around it.
QImage MelodaneIconImage(int size);
// The same drawing for the installed icon files.
programIcon::Mark MelodaneIconMark();
// The window icon at 16, 22, 32, 48 and 64 pixels.
QIcon MelodaneIcon();
