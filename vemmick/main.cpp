/*
 * Entry point. It describes the program to the suite's shared start-up and then either checks
 * files without a window or opens the main window. suiteApp::run receives the ProgramInfo and a
 * callback, and the headless test decides whether a window is needed. In check mode the exit code
 * comes from CheckFiles; in window mode it comes from the event loop.
 */
#include <QApplication>
#include <QTextStream>
#include <cstdio>

#include "shared/app_start.h"
#include "vemmick/check_command.h"
#include "vemmick/frm_main.h"
#include "vemmick/vemmick_icon.h"

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Vemmick");
  info.command = QStringLiteral("vemmick");
  info.usage = QStringLiteral(
      "vemmick [--home DIR] [FILE]\n"
      "       vemmick --check FILE...\n"
      "The ghost definition checker of the suite: checks a definition strictly, shows its\n"
      "labelled sprite sheet, tests surfaces on a running viewer, writes new definitions.\n"
      "  --home DIR  the folder new definitions are written to\n"
      "  --check     check each FILE without a window: prints its path and its report lines,\n"
      "              exits 0 when nothing above a note was found, 1 when the worst finding\n"
      "              is a warning, 2 on any error or a file that does not load\n"
      "  --help      show this text\n"
      "  --version   print the version number");
  info.flagOptions = {QStringLiteral("--check")};
  // Window mode enforces its own limit of one file further down, because check mode takes any
  // number.
  info.maxFiles = -1;
  // This is true exactly when the callback below takes its first branch.
  info.headless = [](const suiteApp::Arguments& a) { return a.has(QStringLiteral("--check")); };
  info.icon = VemmickIconMark();
  info.desktopFileName = QStringLiteral("vemmick");
  return suiteApp::run(argc, argv, info, [](QApplication&, const suiteApp::Arguments& a) {
    if (a.has(QStringLiteral("--check"))) {
      // --check without files is a usage error and exits 2, the same code that marks an error
      // finding.
      if (a.files.isEmpty()) {
        std::fprintf(stderr, "vemmick: --check needs at least one FILE\n");
        return 2;
      }
      QTextStream out(stdout);
      return mdlCheckCommand::CheckFiles(a.files, out);
    }
    // Window mode accepts zero or one file; two or more files exit 2 before any window is built.
    if (a.files.size() > 1) {
      std::fprintf(stderr, "vemmick: one FILE at most (or --check FILE...)\n");
      return 2;
    }
    frmMain window;
    window.show();
    // Form_Load runs after show(), so the window exists when its handle is passed on; with no
    // file, value(0) yields an empty QString.
    window.Form_Load(a.files.value(0));
    return QApplication::exec();
  });
}
