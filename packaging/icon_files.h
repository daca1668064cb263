#pragma once
// The icon files a desktop looks for: the program's drawing as a scalable SVG and as PNG files
// of the usual sizes, laid out like the hicolor theme.
#include <QString>
#include <QStringList>

#include "shared/program_icon.h"

namespace iconFiles {

inline constexpr int kPngSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Writes <root>/scalable/apps/<name>.svg and <root>/<n>x<n>/apps/<name>.png for kPngSizes,
// each file whole. Returns the files written; on failure, fills `error` and stops.
QStringList write(const QString& root, const QString& name, const programIcon::Mark& mark, QString* error);

// The SVG text of the mark on a page of `size` units.
QByteArray svg(const programIcon::Mark& mark, const QString& title, int size = 256);

}  // namespace iconFiles
