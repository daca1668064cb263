#pragma once
#include <QImage>
#include "shared/program_icon.h"

// Kavrel's own icon: a little archive box of ghost cards, at any size on a transparent ground.
QImage KavrelIconImage(int size);
// The same drawing for the installed icon files.
programIcon::Mark KavrelIconMark();

// The picture the main window shows while no ghost is selected.
QImage KavrelTitleImage(int width, int height);
