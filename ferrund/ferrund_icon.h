#pragma once
#include <QImage>
#include "shared/program_icon.h"

// Ferrund's mark: a plug whose line carries a speech bubble on to a window; any size,
// transparent background.
QImage FerrundIconImage(int size);
// The same drawing for the installed icon files.
programIcon::Mark FerrundIconMark();
