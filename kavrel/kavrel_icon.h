#pragma once
#include <QImage>

// Kavrel's own icon: a little archive box of ghost cards, at any size on a transparent ground.
QImage KavrelIconImage(int size);

// The picture the main window shows while no ghost is selected.
QImage KavrelTitleImage(int width, int height);
