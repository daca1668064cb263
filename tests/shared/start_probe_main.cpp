// A program that starts through the shared start-up and prints the texts of a standard
// message box's buttons, one a line: what a user of any program of the suite would read.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

#include "shared/app_start.h"

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Probe");
  info.command = QStringLiteral("start_probe");
  info.usage = QStringLiteral("start_probe [--home DIR]");
  return suiteApp::run(argc, argv, info, [](QApplication&, const suiteApp::Arguments&) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Probe"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
      std::printf("%s\n", box.button(b)->text().toUtf8().constData());
    return 0;
  });
}
