#pragma once
// Opening and replacing files that a stranger may have placed: only regular files are read,
// without ever blocking on a FIFO or a device, and a save never goes through a path whose
// existing target is anything else.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

struct FileBytes {
  enum Status { Read, Unreadable, NotRegular, TooLarge };
  Status status = Unreadable;
  QByteArray bytes;  // the whole file when Read
};

// The whole file when it is a regular file (links followed) of at most `maxBytes` bytes. A FIFO,
// socket or device is refused without waiting for a writer; files of /proc are read as they
// come, whatever size they claim.
FileBytes readRegularFile(const QString& path, qint64 maxBytes);

// Whether the path names a regular file now (links followed).
bool isRegularFile(const QString& path);

// Where a save to `path` may go: the path itself when nothing or a regular file is there; the
// file a symbolic link leads to when that is a regular file inside one of `linkRoots` or
// inside the folder that holds the link. Anything else (a FIFO, socket, device or folder, a
// link that leads out, nowhere or to such a thing) gives a refusal, a sentence without its
// subject, and no path.
struct SaveTarget {
  QString path;
  QString refusal;
};
SaveTarget saveTarget(const QString& path, const QStringList& linkRoots);

}  // namespace platform
