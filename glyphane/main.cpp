/*
 * Starts Glyphane through the suite's shared launcher: the program info carries its name, command,
 * help text, icon and desktop file name, and the callback runs the font window.
 */
#include <QApplication>

#include "glyphane/frm_plfont.h"
#include "glyphane/glyphane_icon.h"
#include "shared/app_start.h"

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Glyphane");
  info.command = QStringLiteral("glyphane");
  info.usage = QStringLiteral(
      "glyphane [--home DIR]\n"
      "Edits and previews the viewer's font file myfont.txt in the suite folder.\n"
      "  --home DIR  work on the myfont.txt of the suite folder DIR\n"
      "  --help      show this text\n"
      "  --version   print the version number");
  info.icon = GlyphaneIconMark();
  info.desktopFileName = QStringLiteral("glyphane");
  return suiteApp::run(argc, argv, info, [](QApplication&, const suiteApp::Arguments&) {
    // The file the viewer reads, wherever the tool was started from.
    frmPLfont window;
    // Form_Load runs before show(), and the window lives on this stack frame until exec() returns.
    window.Form_Load();
    window.show();
    return QApplication::exec();
  });
}
