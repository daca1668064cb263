#include "textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include "platform/codepage.h"
#include "platform/regular_file.h"
#include "platform/suite_folder.h"

#include <cstdio>

namespace text {
namespace {

void tell(const QString& path, const QString& what) {
  std::fprintf(stderr, "%s: %s %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(QDir::toNativeSeparators(path)),
               qPrintable(what));
}

}  // namespace

std::optional<QByteArray> readBytesFile(const QString& path, qint64 maxBytes) {
  platform::FileBytes f = platform::readRegularFile(path, maxBytes);
  switch (f.status) {
    case platform::FileBytes::Read:
      return std::move(f.bytes);
    case platform::FileBytes::NotRegular:
      tell(path, QStringLiteral("is not a regular file and is not read"));
      break;
    case platform::FileBytes::TooLarge:
      tell(path, QStringLiteral("is larger than %1 bytes and is not read").arg(maxBytes));
      break;
    case platform::FileBytes::Unreadable:
      break;
  }
  return std::nullopt;
}

std::optional<QString> readTextFile(const QString& path) {
  const std::optional<QByteArray> bytes = readBytesFile(path, kMaxTextFileBytes);
  if (!bytes) return std::nullopt;
  return platform::fromCp932(*bytes);
}

bool writeBytesFile(const QString& path, const QByteArray& bytes, QString* error) {
  const platform::SaveTarget target = platform::saveTarget(path, {platform::knownSuiteFolder()});
  if (!target.refusal.isEmpty()) {
    tell(path, target.refusal + QStringLiteral("; it is not written"));
    if (error) *error = QDir::toNativeSeparators(path) + QLatin1Char(' ') + target.refusal;
    return false;
  }
  // The link, if any, is resolved already: the save replaces the file it leads to and keeps it.
  QSaveFile f(target.path);
  auto failed = [&] {
    if (error) *error = f.errorString();
    return false;
  };
  if (!f.open(QIODevice::WriteOnly)) return failed();
  // commit() does not notice a failed final flush (disk full) and would replace the file with
  // a cut one, so the data are flushed and checked first.
  if (f.write(bytes) != bytes.size() || !f.flush()) {
    const bool r = failed();
    f.cancelWriting();
    return r;
  }
  return f.commit() || failed();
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
