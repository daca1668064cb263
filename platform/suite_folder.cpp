/*
 * Chooses the suite's data folder from a --home argument or XDG_DATA_HOME and keeps it in one
 * process-wide string. Setting the folder also creates it on disk.
 */
#include "suite_folder.h"

#include <QDir>

#include <cstdlib>

namespace platform {
namespace {
QString g_folder;

QString withSlash(QString f) {
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}
}  // namespace

QString suiteFolderFromArgs(const QStringList& args) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // A --home without a following value is skipped, and the scan goes on.
    if (a == QLatin1String("--home") && i + 1 < args.size()) return withSlash(QDir(args[i + 1]).absolutePath());
    // mid(7) drops the seven characters of "--home=".
    if (a.startsWith(QLatin1String("--home="))) return withSlash(QDir(a.mid(7)).absolutePath());
  }
  QString base = QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME"));
  if (base.isEmpty()) base = QDir::homePath() + QLatin1String("/.local/share");
  return withSlash(base + QLatin1String("/pelorin"));
}

QString suiteFolder() {
  // The first use with nothing set takes the environment default, as no arguments are passed.
  if (g_folder.isEmpty()) setSuiteFolder(suiteFolderFromArgs({}));
  return g_folder;
}

QString knownSuiteFolder() { return g_folder; }

void setSuiteFolder(const QString& folder) {
  g_folder = withSlash(folder);
  QDir().mkpath(g_folder);
}

}  // namespace platform
