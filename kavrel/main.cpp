#include <QApplication>

#include "kavrel/frm_ghost.h"
#include "kavrel/kavrel_icon.h"
#include "kavrel/kavrel_state.h"
#include "platform/suite_folder.h"
#include "shared/app_start.h"
#include "shared/message_box.h"

#include <cstdio>

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Kavrel");
  info.command = QStringLiteral("kavrel");
  info.usage = QStringLiteral(
      "kavrel [--home DIR] [FILE...]\n"
      "The ghost manager of the suite: installs, orders and removes the viewer's ghosts.\n"
      "  FILE        a ghost definition to install at start, as if dropped on the window\n"
      "  --home DIR  work on the ghost list and ghosts in DIR\n"
      "  --help      show this text\n"
      "  --version   print the version number");
  info.maxFiles = -1;
  info.icon = KavrelIconMark();
  info.desktopFileName = QStringLiteral("kavrel");
  return suiteApp::run(argc, argv, info, [](QApplication&, const suiteApp::Arguments& args) {
    mdlKavrel::SetProgramFolder(platform::suiteFolder());
    // A second editor of the list would save over the first one's changes: it ends instead.
    QString busy;
    if (!mdlKavrel::LockList(&busy)) {
      std::fprintf(stderr, "kavrel: %s\n", qPrintable(busy));
      suiteBox::message(busy, suiteBox::Icon::Warning);
      return 1;
    }
    frmGhost window;
    suiteApp::onTerminate([&window] { window.close(); });
    window.Form_Load();
    // "Open with Kavrel" from the file manager: the files are installed as a drop would.
    if (!args.files.isEmpty()) window.picGhostIn_Drop(args.files, false);
    const int code = QApplication::exec();
    mdlKavrel::UnlockList();
    suiteApp::onTerminate({});
    return code;
  });
}
