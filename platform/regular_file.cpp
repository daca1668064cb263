#include "regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "unix_fd.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr qint64 kFirstReadBytes = 4096;

bool statOf(const QByteArray& path, struct stat& st, bool followLinks) {
  return (followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) == 0;
}

// The real path of an existing file, links and "." and ".." resolved; empty when it has none.
QString realPath(const QByteArray& path) {
  char* resolved = ::realpath(path.constData(), nullptr);
  if (!resolved) return QString();
  const QString out = QFile::decodeName(resolved);
  std::free(resolved);
  return out;
}

bool inside(const QString& file, const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString root = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return file.startsWith(root);
}

}  // namespace

FileBytes readRegularFile(const QString& path, qint64 maxBytes) {
  FileBytes r;
  const QByteArray name = QFile::encodeName(path);
  // A device is not even opened: opening some of them does something of its own.
  struct stat st {};
  if (statOf(name, st, true) && !S_ISREG(st.st_mode)) {
    r.status = FileBytes::NotRegular;
    return r;
  }
  // Non-blocking, so that a FIFO put in the file's place in between cannot hold the open.
  UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return r;
  if (::fstat(fd.get(), &st) != 0) return r;
  if (!S_ISREG(st.st_mode)) {
    r.status = FileBytes::NotRegular;
    return r;
  }
  // The size a file reports is a hint only (files of /proc say 0): read up to one byte past
  // the limit into a growing buffer.
  QByteArray& bytes = r.bytes;
  const qint64 limit = std::min<qint64>(maxBytes, static_cast<qint64>(INT_MAX) - 1);
  qint64 got = 0;
  qint64 want = std::max<qint64>(kFirstReadBytes, static_cast<qint64>(st.st_size) + 1);
  while (got <= limit) {
    if (got == bytes.size()) {
      bytes.resize(std::min<qint64>(std::max<qint64>(want, got * 2), limit + 1));
      want = 0;
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.bytes.clear();
      return r;
    }
    if (n == 0) break;
    got += n;
  }
  bytes.truncate(got);
  if (got > limit) {
    r.bytes.clear();
    r.status = FileBytes::TooLarge;
    return r;
  }
  r.status = FileBytes::Read;
  return r;
}

bool isRegularFile(const QString& path) {
  struct stat st {};
  return statOf(QFile::encodeName(path), st, true) && S_ISREG(st.st_mode);
}

SaveTarget saveTarget(const QString& path, const QStringList& linkRoots) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // Nothing there, or nothing that can be asked about: the save itself will say what fails.
  if (!statOf(name, st, false) || S_ISREG(st.st_mode)) return {path, QString()};
  if (!S_ISLNK(st.st_mode)) return {QString(), QStringLiteral("is not a regular file")};
  const QString target = realPath(name);
  if (target.isEmpty()) return {QString(), QStringLiteral("is a symbolic link that leads to no file")};
  if (!statOf(QFile::encodeName(target), st, true) || !S_ISREG(st.st_mode))
    return {QString(), QStringLiteral("is a symbolic link to %1, which is not a regular file").arg(target)};
  QStringList roots;
  for (const QString& r : linkRoots) roots << realPath(QFile::encodeName(r));
  roots << realPath(QFile::encodeName(QFileInfo(path).absolutePath()));
  if (std::none_of(roots.begin(), roots.end(), [&](const QString& r) { return inside(target, r); }))
    return {QString(), QStringLiteral("is a symbolic link to %1, outside its folder").arg(target)};
  return {target, QString()};
}

}  // namespace platform
