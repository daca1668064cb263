/*
 * Opens paths and addresses through the desktop, unless a replacement opener has been set, which
 * then receives every address.
 */
#include "shell.h"

#include <QDesktopServices>

namespace platform {
namespace {
DesktopOpener g_opener;
}

bool openWithDesktop(const QString& pathOrAddress, const QString& workingFolder) {
  // AssumeLocalFile makes a bare name resolve as a file under workingFolder.
  return openAddress(QUrl::fromUserInput(pathOrAddress, workingFolder, QUrl::AssumeLocalFile));
}

bool openAddress(const QUrl& url) {
  if (g_opener) return g_opener(url);
  return QDesktopServices::openUrl(url);
}

void setDesktopOpener(DesktopOpener opener) { g_opener = std::move(opener); }

}  // namespace platform
