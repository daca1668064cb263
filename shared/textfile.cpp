#include "textfile.h"

#include <QFile>
#include <QSaveFile>

#include "platform/codepage.h"

namespace text {

std::optional<QString> readTextFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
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
