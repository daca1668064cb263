#pragma once
// Paths inside the suite's data files: relative parts are written with "\" as on Windows,
// both "\" and "/" are read, and since ghost folders are made on Windows, a file that is not
// found under its exact name is looked for part by part without regard to case.
#include <QString>

namespace text {

// "\" turned into "/".
QString nativePath(QStringView path);
// The folder of a path: up to and including its last separator ("" when it has none).
QString folderOf(QStringView path);
// The name after the last separator.
QString fileNameOf(QStringView path);
// A path written in a data file joined to `folder` (which ends in "/"); an absolute path
// stands as it is.
QString joinDataPath(const QString& folder, QStringView written);
// A native path as written into a data file: relative to `folder` with "\" between its parts
// when it begins with `folder` (exact comparison), else in full.
QString dataPathFor(const QString& folder, const QString& native);

// The path of an existing entry (file or folder) at `path`, looked for without regard to case
// when the exact name is missing; empty when there is none.
QString findExisting(const QString& path);
// An existing regular file at `path` (same lookup); empty when there is none.
QString findFile(const QString& path);
bool fileExists(const QString& path);

// Two paths naming the same file, compared without regard to case.
bool samePathNoCase(const QString& a, const QString& b);

}  // namespace text
