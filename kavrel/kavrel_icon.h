#pragma once
#include <QImage>

// Kavrel's own icon: a little archive box of ghost cards, at any size on a transparent ground.
QImage KavrelIconImage(int size);
