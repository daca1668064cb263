#include <QApplication>
#include <QFileInfo>

#include "shared/app_start.h"
#include "tablino/frm_main.h"
#include "tablino/render_command.h"

int main(int argc, char** argv) {
  return suiteApp::run(argc, argv, tablinoCommand::ProgramInfo(), [](QApplication&, const suiteApp::Arguments& a) {
    if (a.has(QStringLiteral("--render"))) return tablinoCommand::RunRender(a);
    auto* form = new frmMain;
    // The suite keeps running without windows by default; Tablino ends with its window.
    form->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(form, &QObject::destroyed, qApp, &QApplication::quit);
    form->show();
    if (!a.files.isEmpty() && QFileInfo(a.files.first()).isFile()) form->LoadDefinition(a.files.first());
    return QApplication::exec();
  });
}
