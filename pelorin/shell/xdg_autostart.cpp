#include "xdg_autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shared/textfile.h"

namespace autostart {
namespace {

// One argument of an Exec line: quoted when it holds a reserved character, with the four
// characters that stay special inside quotes escaped.
QString execArgument(const QString& arg) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool plain = !arg.isEmpty();
  for (QChar c : arg)
    if (reserved.contains(c)) plain = false;
  if (plain) return arg;
  QString quoted = QStringLiteral("\"");
  for (QChar c : arg) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  return quoted + u'"';
}

// An Exec value as a desktop file holds it: string escapes for the backslash, and "%" doubled
// so that no argument is taken for a field code.
QString execValue(const QStringList& words) {
  QStringList args;
  for (const QString& w : words) args << execArgument(w);
  QString value = args.join(u' ');
  value.replace(u'\\', QStringLiteral("\\\\"));
  value.replace(u'%', QStringLiteral("%%"));
  return value;
}

}  // namespace

QString EntryPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
  return QDir::cleanPath(config + QStringLiteral("/autostart/pelorin.desktop"));
}

bool IsEnabled() {
  QFile f(EntryPath());
  if (!f.open(QIODevice::ReadOnly)) return false;
  // A hidden entry is one the user switched off.
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.trimmed() == "Hidden=true") return false;
  return true;
}

QByteArray EntryText(const QString& program, const QStringList& arguments) {
  QString text = QStringLiteral(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Pelorin\n"
      "Comment=Sakura Script viewer and SSTP server\n"
      "Exec=%1\n"
      "Icon=pelorin\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n");
  return text.arg(execValue(QStringList{program} + arguments)).toUtf8();
}

bool Enable(const QString& program, const QString& home, QString* error) {
  QStringList arguments;
  if (!home.isEmpty()) {
    // The session starts the viewer in another folder than this one.
    const QString absolute = QFileInfo(home).absoluteFilePath();
    if (absolute.contains(u'\n') || absolute.contains(u'\r')) {
      if (error) *error = QStringLiteral("The folder %1 has a line break in its name; it cannot be started from the session.").arg(absolute);
      return false;
    }
    arguments << QStringLiteral("--home") << absolute;
  }
  const QString path = EntryPath();
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("The folder %1 cannot be made.").arg(folder);
    return false;
  }
  if (!text::writeBytesFile(path, EntryText(program, arguments))) {
    if (error) *error = QStringLiteral("The file %1 cannot be written.").arg(path);
    return false;
  }
  return true;
}

bool Disable(QString* error) {
  const QString path = EntryPath();
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
  if (QFile::remove(path)) return true;
  if (error) *error = QStringLiteral("The file %1 cannot be removed.").arg(path);
  return false;
}

}  // namespace autostart
