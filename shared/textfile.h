#pragma once
// Whole-file reading and writing in code page 932 with CR LF line ends.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace text {

// No text file of the suite comes near this; a larger one is taken for unreadable, so that a
// stray or hostile file cannot take the memory of the program.
inline constexpr qsizetype kMaxTextFileBytes = 4 * 1024 * 1024;

// The whole file decoded from code page 932; nothing when it cannot be opened or is larger than
// kMaxTextFileBytes. Only a regular file is read, and opening never waits: a FIFO, socket or
// device reads as no file. Standard error says why a file that is there was not read.
std::optional<QString> readTextFile(const QString& path);
// The whole file's bytes by the same rules, up to `maxBytes`.
std::optional<QByteArray> readBytesFile(const QString& path, qint64 maxBytes);

// Writes `content` encoded in code page 932 to a temporary file beside `path` that then
// replaces it, so that a failed or interrupted save leaves the previous file as it was.
// A path whose existing target is not a regular file (a FIFO, device, socket or folder, or a
// symbolic link that leads to one, to nothing, or out of the suite folder and its own folder)
// is never written: the save fails and standard error says why.
bool writeTextFile(const QString& path, const QString& content);
// Each line followed by CR LF.
bool writeTextLines(const QString& path, const QStringList& lines);

// Whole bytes written the same safe way; `error` receives why a save failed.
bool writeBytesFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace text
