/*
 * Converts paths between the form written in data files and the native form, and finds entries
 * whose names differ from a given path only in case. nativePath turns backslashes into slashes,
 * joinDataPath and dataPathFor go between the two forms, and findExisting walks a path that does
 * not exist part by part; findFile and fileExists build on it.
 */
#include "datapath.h"

#include <QDir>
#include <QFileInfo>

namespace text {

QString nativePath(QStringView path) {
  QString p = path.toString();
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

// Either separator counts. lastIndexOf gives -1 when a character is absent, so -1 comes back only
// when the path has neither.
static qsizetype lastSeparator(QStringView path) {
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString folderOf(QStringView path) {
  qsizetype i = lastSeparator(path);
  return i < 0 ? QString() : nativePath(path.left(i + 1));
}

// With no separator lastSeparator gives -1 and mid(0) keeps the whole path: "a\b.txt" and "b.txt"
// both give "b.txt".
QString fileNameOf(QStringView path) { return path.mid(lastSeparator(path) + 1).toString(); }

QString joinDataPath(const QString& folder, QStringView written) {
  QString p = nativePath(written);
  if (p.startsWith(QLatin1Char('/'))) return p;
  return folder + p;
}

QString dataPathFor(const QString& folder, const QString& native) {
  // A plain, case-sensitive prefix test. An empty folder would be a prefix of every path, so it is
  // ruled out first.
  if (!folder.isEmpty() && native.startsWith(folder)) {
    QString rel = native.mid(folder.size());
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rel;
  }
  return native;
}

QString findExisting(const QString& path) {
  if (path.isEmpty()) return QString();
  const QString p = nativePath(path);
  if (QFileInfo::exists(p)) return p;
  // Walk from the root (or the current folder), matching each missing part without case.
  const bool absolute = p.startsWith(QLatin1Char('/'));
  const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString cur = absolute ? QStringLiteral("/") : QString();
  for (const QString& part : parts) {
    QString next = cur + part;
    // "." and ".." are kept without listing the folder, and an existing part keeps its exact
    // spelling.
    if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(next)) {
      cur = next + QLatin1Char('/');
      continue;
    }
    // An empty cur means a relative path still at its start, so the current folder is listed. The
    // first case-insensitive match in listing order wins.
    QDir dir(cur.isEmpty() ? QStringLiteral(".") : cur);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString found;
    for (const QString& n : names) {
      if (n.compare(part, Qt::CaseInsensitive) == 0) {
        found = n;
        break;
      }
    }
    if (found.isEmpty()) return QString();
    cur += found + QLatin1Char('/');
  }
  // Removes the "/" that was added after the last part.
  cur.chop(1);
  return QFileInfo::exists(cur) ? cur : QString();
}

QString findFile(const QString& path) {
  QString p = findExisting(path);
  return (!p.isEmpty() && QFileInfo(p).isFile()) ? p : QString();
}

bool fileExists(const QString& path) { return !findFile(path).isEmpty(); }

bool samePathNoCase(const QString& a, const QString& b) {
  return QDir::cleanPath(nativePath(a)).compare(QDir::cleanPath(nativePath(b)), Qt::CaseInsensitive) == 0;
}

}  // namespace text
