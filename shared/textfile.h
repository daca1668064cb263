#pragma once
// Whole-file reading and writing in code page 932 with CR LF line ends.
#include <QString>
#include <QStringList>
#include <optional>

namespace text {

// No text file of the suite comes near this; a larger one is taken for unreadable, so that a
// stray or hostile file cannot take the memory of the program.
inline constexpr qsizetype kMaxTextFileBytes = 4 * 1024 * 1024;

// The whole file decoded from code page 932; nothing when it cannot be opened or is larger than
// kMaxTextFileBytes (which standard error then says).
std::optional<QString> readTextFile(const QString& path);

// Writes `content` encoded in code page 932 to a temporary file beside `path` that then
// replaces it, so that a failed or interrupted save leaves the previous file as it was.
bool writeTextFile(const QString& path, const QString& content);
// Each line followed by CR LF.
bool writeTextLines(const QString& path, const QStringList& lines);

// Whole bytes written the same safe way.
bool writeBytesFile(const QString& path, const QByteArray& bytes);

}  // namespace text
