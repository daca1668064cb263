#pragma once
#include <QImage>
#include "shared/program_icon.h"

// The program's icon: a sprite sheet under a magnifying glass with a check mark, any size,
// transparent background.
QImage VemmickIconImage(int size);
// The same drawing for the installed icon files.
programIcon::Mark VemmickIconMark();
