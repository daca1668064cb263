// Rebuilding the image grid of 1000 ghosts that each have their own sprite sheet. Goal: under 2 s.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "kavrel/image_grid.h"
#include "kavrel/kavrel_state.h"
#include "platform/codepage.h"
#include "shared/ghost_def.h"

int main(int argc, char** argv) {
  // Falls back to the offscreen platform so the run needs no display; a platform already set in
  // the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  QTemporaryDir home;
  const QString folder = home.path() + QLatin1Char('/');
  QDir().mkpath(folder + QStringLiteral("Ghost"));
  QString list = QStringLiteral("INSTALL,,FMO,\"Ghost\\\"\r\n");
  for (int i = 1; i <= 1000; ++i) {
    // Zero-padded to four digits, e.g. i = 7 gives g0007.
    const QString name = QStringLiteral("g%1").arg(i, 4, 10, QLatin1Char('0'));
    // Sheets of the usual size: 4 x 4 cells, each ghost its own colours.
    QImage sheet(192, 256, QImage::Format_RGB32);
    // The hue is i % 360, so i = 361 repeats the colour of i = 1.
    sheet.fill(QColor::fromHsv(i % 360, 150, 200));
    sheet.save(folder + QStringLiteral("Ghost/") + name + QStringLiteral(".png"));
    QFile def(folder + QStringLiteral("Ghost/") + name + QStringLiteral(".txt"));
    def.open(QIODevice::WriteOnly);
    // Definitions are written as CP932 bytes with CRLF line ends.
    def.write(platform::toCp932(QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\r\nsakura=ゴースト%1\r\nunyu=うにゅう\r\n"
                                               "surfacefile=%2.png\r\n0-15:*\r\n20:5\r\n/EOF\r\n")
                                    .arg(i)
                                    .arg(name)));
    // Each list entry carries the name x; the name a ghost shows comes from its definition.
    list += QStringLiteral("GHOST,x,FMO,\"Ghost\\%1.txt\"\r\n").arg(name);
  }
  QFile f(folder + QStringLiteral("ghost.txt"));
  f.open(QIODevice::WriteOnly);
  f.write(platform::toCp932(list + QStringLiteral("\r\n/EOF\r\n")));
  f.close();
  mdlKavrel::SetProgramFolder(folder);
  // Ends with code 1 unless exactly 1000 ghosts load.
  if (mdlKavrel::LoadList() != 1000) return 1;

  // Times the default choice and surface 25; no definition has a row for 25.
  for (int choice : {static_cast<int>(mdlImgList::kDefaultChoice), 25}) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      QElapsedTimer t;
      t.start();
      const QImage grid = mdlImgList::BuildGrid(choice);
      // Keeps the fastest of three runs, converted from nanoseconds to milliseconds.
      best = std::min(best, t.nsecsElapsed() / 1e6);
      // Any height other than 6624 pixels ends the run with code 1 before a time for that surface
      // is printed.
      if (grid.height() != 99 * 66 + 90) return 1;
    }
    std::printf("kavrel image grid, 1000 ghosts with own sheets, surface %d: %.1f ms (best of 3; goal < 2000 ms)\n", choice, best);
  }
  return 0;
}
