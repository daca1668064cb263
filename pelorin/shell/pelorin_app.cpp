#include "pelorin_app.h"

#include <QApplication>
#include <QWidget>

#include "platform/signals.h"
#include "platform/suite_folder.h"

namespace pelorin {

int runPelorin(int& argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelorin"));
  platform::setSuiteFolder(platform::suiteFolderFromArgs(QApplication::arguments()));

  QWidget window;
  window.setWindowTitle(QStringLiteral("Pelorin"));
  window.resize(320, 160);
  window.show();

  platform::onTerminationSignal([] { QApplication::quit(); });
  return QApplication::exec();
}

}  // namespace pelorin
