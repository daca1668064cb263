/*
 * Starts Tablino: with --render it runs the command-line renderer and opens no window; otherwise
 * it shows the window, loading the first file argument when that names an existing file.
 */
#include <QApplication>
#include <QFileInfo>

#include "shared/app_start.h"
#include "tablino/frm_main.h"
#include "tablino/render_command.h"

int main(int argc, char** argv) {
  return suiteApp::run(argc, argv, tablinoCommand::ProgramInfo(), [](QApplication&, const suiteApp::Arguments& a) {
    if (a.has(QStringLiteral("--render"))) return tablinoCommand::RunRender(a);
    frmMain form;
    form.show();
    if (!a.files.isEmpty() && QFileInfo(a.files.first()).isFile()) form.LoadDefinition(a.files.first());
    return QApplication::exec();
  });
}
