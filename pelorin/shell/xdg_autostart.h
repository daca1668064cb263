#pragma once
// Starting the viewer with the desktop session: the user's XDG autostart entry for Pelorin,
// written or removed from the menu.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace autostart {

// $XDG_CONFIG_HOME/autostart/pelorin.desktop (~/.config when the variable is unset or not an
// absolute path).
QString EntryPath();

// The entry exists and is not hidden: the session starts the viewer.
bool IsEnabled();

// The entry's text: starts `program` (an absolute path) with `arguments`.
QByteArray EntryText(const QString& program, const QStringList& arguments);

// Writes the entry (with --home DIR when `home` is not empty); false with `error` set when the
// folder or the file cannot be written or an argument cannot be expressed in an entry.
bool Enable(const QString& program, const QString& home, QString* error);
// Removes the entry; false with `error` set when it stays.
bool Disable(QString* error);

}  // namespace autostart
