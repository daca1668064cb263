#pragma once
#include <QImage>

// Ferrund's mark: a plug whose line carries a speech bubble on to a window; any size,
// transparent background.
QImage FerrundIconImage(int size);
