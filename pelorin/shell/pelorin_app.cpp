#include "pelorin_app.h"

#include <QApplication>
#include <QWidget>

#include "pelorin/settings/settings.h"
#include "shared/ghost_list.h"
#include "platform/signals.h"
#include "platform/suite_folder.h"

namespace pelorin {

QString ghostListPath() {
  const QString chosen = mdlSettings::GetSettings().GhostSettingFile;
  return chosen.isEmpty() ? platform::suiteFolder() + QStringLiteral("ghost.txt") : chosen;
}

int runPelorin(int& argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelorin"));
  platform::setSuiteFolder(platform::suiteFolderFromArgs(QApplication::arguments()));

  mdlSettings::StartupSettings startup = mdlSettings::LoadSettingsAtStartup(platform::suiteFolder());
  mdlGhostList::LoadGhostList(ghostListPath());

  QWidget window;
  window.setWindowTitle(QStringLiteral("Pelorin"));
  window.resize(320, 160);
  window.show();

  platform::onTerminationSignal([] { QApplication::quit(); });
  const int code = QApplication::exec();
  mdlSettings::SaveSettings(startup.savePath, startup.window);
  return code;
}

}  // namespace pelorin
