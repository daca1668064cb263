// Kavrel's start with a 5000-ghost list: loading every definition and filling the list until
// the window shows it. Goal: under 1 s.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "kavrel/frm_ghost.h"
#include "kavrel/kavrel_state.h"
#include "platform/codepage.h"
#include "shared/ghost_list.h"
#include "shared/message_box.h"

namespace {

// Creates the parent folder first and writes the text as CP932 bytes; the file is closed when it
// goes out of scope.
void write(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(platform::toCp932(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // Every message box gets its default answer, so no dialog waits for input during a timed run.
  suiteBox::setHandler([](const suiteBox::Request& r) { return r.defaultAnswer; });
  QTemporaryDir home;
  const QString folder = home.path() + QLatin1Char('/');
  // One gray sheet, saved under each of the 5000 names.
  QImage sheet(192, 192, QImage::Format_RGB32);
  sheet.fill(Qt::gray);
  QString list = QStringLiteral("INSTALL,,FMO,\"Ghost\\\"\r\n");
  for (int i = 1; i <= 5000; ++i) {
    const QString name = QStringLiteral("g%1").arg(i, 4, 10, QLatin1Char('0'));
    write(folder + QStringLiteral("Ghost/") + name + QStringLiteral(".txt"),
          QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\r\nsakura=ゴースト%1\r\nunyu=うにゅう\r\nsurfacefile=%2.png\r\n"
                         "update=2026/01/01\r\n0-11:*\r\n20:5\r\n/EOF\r\n")
              .arg(i)
              .arg(name));
    sheet.save(folder + QStringLiteral("Ghost/") + name + QStringLiteral(".png"));
    list += QStringLiteral("GHOST,ゴースト%1,FMO,\"Ghost\\%2.txt\"\r\n").arg(i).arg(name);
  }
  write(folder + QStringLiteral("ghost.txt"), list + QStringLiteral("\r\n/EOF\r\n"));
  mdlKavrel::SetProgramFolder(folder);

  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    QElapsedTimer t;
    t.start();
    // Each run builds a new window, so the time covers Form_Load and one event pass that lets the
    // list show.
    frmGhost window;
    window.Form_Load();
    QApplication::processEvents();
    // Read before the row count is checked, so the check stays out of the time.
    const double ms = t.nsecsElapsed() / 1e6;
    const int lines = window.listGhost->model()->rowCount();
    // A list with any other number of rows ends the run with code 1.
    if (lines != 5000) {
      std::fprintf(stderr, "bench_kavrel_start: %d lines instead of 5000\n", lines);
      return 1;
    }
    best = std::min(best, ms);
    // Hidden before the window is destroyed at the end of the loop body.
    window.hide();
  }
  std::printf("kavrel start, 5000-ghost list shown: %.1f ms (best of 3; goal < 1000 ms)\n", best);
  return 0;
}
