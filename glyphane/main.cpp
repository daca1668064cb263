#include <QApplication>
#include <QDir>

#include "glyphane/frm_plfont.h"
#include "glyphane/glyphane_icon.h"
#include "platform/suite_folder.h"
#include "shared/app_start.h"

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Glyphane");
  info.command = QStringLiteral("glyphane");
  info.usage = QStringLiteral(
      "glyphane [--home DIR]\n"
      "Edits and previews the viewer's font file myfont.txt in the current folder.\n"
      "  --home DIR  work on the myfont.txt of the suite folder DIR instead\n"
      "  --help      show this text\n"
      "  --version   print the version number");
  info.icon = GlyphaneIconMark();
  info.desktopFileName = QStringLiteral("glyphane");
  return suiteApp::run(argc, argv, info, [](QApplication&, const suiteApp::Arguments& args) {
    // Without --home the tool works where it was started, as it always has.
    QString folder = args.home.isEmpty() ? QDir::currentPath() : platform::suiteFolder();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    frmPLfont window(folder);
    window.Form_Load();
    window.show();
    return QApplication::exec();
  });
}
