#include <QApplication>

#include "kavrel/frm_ghost.h"
#include "kavrel/kavrel_state.h"
#include "platform/suite_folder.h"
#include "shared/app_start.h"

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Kavrel");
  info.command = QStringLiteral("kavrel");
  info.usage = QStringLiteral(
      "kavrel [--home DIR]\n"
      "The ghost manager of the suite: installs, orders and removes the viewer's ghosts.\n"
      "  --home DIR  work on the ghost list and ghosts in DIR\n"
      "  --help      show this text");
  return suiteApp::run(argc, argv, info, [](QApplication& app, const suiteApp::Arguments&) {
    app.setQuitOnLastWindowClosed(false);
    mdlKavrel::SetProgramFolder(platform::suiteFolder());
    frmGhost window;
    suiteApp::onTerminate([&window] { window.close(); });
    window.Form_Load();
    const int code = QApplication::exec();
    suiteApp::onTerminate({});
    return code;
  });
}
