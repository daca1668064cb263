#pragma once
// Whole-file reading and writing in code page 932 with CR LF line ends.
#include <QString>
#include <QStringList>
#include <optional>

namespace text {

// The whole file decoded from code page 932; nothing when it cannot be opened.
std::optional<QString> readTextFile(const QString& path);

// Writes `content` encoded in code page 932 to a temporary file beside `path` that then
// replaces it, so that a failed or interrupted save leaves the previous file as it was.
bool writeTextFile(const QString& path, const QString& content);
// Each line followed by CR LF.
bool writeTextLines(const QString& path, const QStringList& lines);

// Whole bytes written the same safe way.
bool writeBytesFile(const QString& path, const QByteArray& bytes);

}  // namespace text
