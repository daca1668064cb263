#pragma once
#include <QString>
#include <QUrl>
#include <functional>

namespace platform {

// Opens a file or address with the desktop's default action. Relative paths are taken
// from `workingFolder`. Returns what the desktop reported.
bool openWithDesktop(const QString& pathOrAddress, const QString& workingFolder);
// Opens an address already parsed, exactly as it is: nothing is guessed or looked up on disk.
bool openAddress(const QUrl& url);

// Tests replace the desktop so that nothing is really started; an empty function restores it.
using DesktopOpener = std::function<bool(const QUrl&)>;
void setDesktopOpener(DesktopOpener opener);

}  // namespace platform
