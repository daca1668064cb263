#include "shell.h"

#include <QDesktopServices>

namespace platform {
namespace {
DesktopOpener g_opener;
}

bool openWithDesktop(const QString& pathOrAddress, const QString& workingFolder) {
  const QUrl url = QUrl::fromUserInput(pathOrAddress, workingFolder, QUrl::AssumeLocalFile);
  if (g_opener) return g_opener(url);
  return QDesktopServices::openUrl(url);
}

void setDesktopOpener(DesktopOpener opener) { g_opener = std::move(opener); }

}  // namespace platform
