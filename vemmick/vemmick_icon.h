#pragma once
#include <QImage>

// The program's icon: a sprite sheet under a magnifying glass with a check mark, any size,
// transparent background.
QImage VemmickIconImage(int size);
