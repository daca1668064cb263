#include "textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/codepage.h"

#include <algorithm>
#include <cstdio>

namespace text {
namespace {

constexpr qint64 kFirstReadBytes = 4096;

}  // namespace

std::optional<QString> readTextFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // Read into a growing buffer up to one byte past the limit: the size a special file reports
  // cannot be trusted, and a buffer of the whole limit for every small file costs megabytes.
  QByteArray bytes;
  qint64 got = 0;
  while (got <= kMaxTextFileBytes) {
    if (got == bytes.size()) bytes.resize(std::min<qint64>(std::max<qint64>(got * 2, kFirstReadBytes), kMaxTextFileBytes + 1));
    const qint64 n = f.read(bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += n;
  }
  bytes.truncate(got);
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  if (bytes.size() > kMaxTextFileBytes) {
    std::fprintf(stderr, "%s: %s is larger than %lld bytes and is not read\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(QDir::toNativeSeparators(path)), static_cast<long long>(kMaxTextFileBytes));
    return std::nullopt;
  }
  return platform::fromCp932(bytes);
}

bool writeBytesFile(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // commit() does not notice a failed final flush (disk full) and would replace the file with
  // a cut one, so the data are flushed and checked first.
  if (f.write(bytes) != bytes.size() || !f.flush()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

bool writeTextFile(const QString& path, const QString& content) {
  return writeBytesFile(path, platform::toCp932(content));
}

bool writeTextLines(const QString& path, const QStringList& lines) {
  QString content;
  for (const QString& l : lines) {
    content += l;
    content += QLatin1String("\r\n");
  }
  return writeTextFile(path, content);
}

}  // namespace text
