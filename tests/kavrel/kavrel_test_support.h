#pragma once
// Ghost homes for Kavrel's tests: generated ghosts with sheets of their own, the sample
// fixtures copied in, and a list file naming them.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include "kavrel/kavrel_state.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "test_support.h"

namespace kavrelTest {

// The colour of cell k on the sheet of ghost `seed`: distinct enough to tell cells apart.
inline QColor cellColour(int seed, int k) {
  // Whole 8-bit channels, as pixels read back.
  return QColor::fromHsv((seed * 47 + k * 23) % 360, 120 + (k * 13) % 120, 140 + (seed * 7 + k) % 100).rgb();
}

// A sheet `cols` cells wide and `rows` high, every cell one colour.
inline QImage makeSheet(int seed, int cols, int rows) {
  QImage sheet(cols * 48, rows * 64, QImage::Format_RGB32);
  for (int k = 0; k < cols * rows; ++k) {
    QPainter p(&sheet);
    p.fillRect((k % cols) * 48, (k / cols) * 64, 48, 64, cellColour(seed, k));
  }
  return sheet;
}

struct GhostSpec {
  QString name;            // file name without ".txt", also the folder under "ghosts/"
  QString sakura;
  QString unyu = QStringLiteral(u"うにゅう");
  QString keys;            // further key lines
  QString surfaces = QStringLiteral("0-11:*");
  int seed = 0;
  int cols = 4, rows = 3;  // 0 cols: no sheet
};

// Writes the definition (and its PNG sheet) under home/ghosts/<name>/; the definition's path.
inline QString writeGhost(const testing_support::TempHome& home, const GhostSpec& g) {
  const QString folder = QStringLiteral("ghosts/") + g.name + QLatin1Char('/');
  if (g.cols > 0) {
    QDir().mkpath(home.file(folder));
    makeSheet(g.seed, g.cols, g.rows).save(home.file(folder + g.name + QStringLiteral(".png")), "PNG");
  }
  return home.write(folder + g.name + QStringLiteral(".txt"),
                    QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\nsakura=") + g.sakura + QStringLiteral("\nunyu=") + g.unyu +
                        QStringLiteral("\nsurfacefile=") + g.name + QStringLiteral(".png\n") + g.keys + QLatin1Char('\n') +
                        g.surfaces + QStringLiteral("\n/EOF\n"));
}

// The list line of a ghost written by writeGhost.
inline QString listLine(const QString& name, bool enabled = true, bool fmo = true, const QString& listName = {}) {
  return QString(enabled ? QStringLiteral("GHOST,") : QStringLiteral("#GHOST,")) + (listName.isEmpty() ? name : listName) +
         QLatin1Char(',') + (fmo ? QStringLiteral("FMO") : QString()) + QStringLiteral(",\"ghosts\\") + name +
         QLatin1Char('\\') + name + QStringLiteral(".txt\"");
}

inline QString writeList(const testing_support::TempHome& home, const QStringList& lines,
                         const QString& fileName = QStringLiteral("ghost.txt")) {
  return home.write(fileName, QStringLiteral("INSTALL,,FMO,\"Ghost\\\"\n") + lines.join(QLatin1Char('\n')) +
                                  QStringLiteral("\n\n/EOF\n"));
}

// `count` generated ghosts g0001 ... listed in order.
inline void writeManyGhosts(const testing_support::TempHome& home, int count, int cols = 4, int rows = 3) {
  QStringList lines;
  for (int i = 1; i <= count; ++i) {
    GhostSpec g;
    g.name = QStringLiteral("g%1").arg(i, 4, 10, QLatin1Char('0'));
    g.sakura = QStringLiteral(u"ゴースト%1").arg(i);
    g.seed = i;
    g.cols = cols;
    g.rows = rows;
    writeGhost(home, g);
    lines << listLine(g.name);
  }
  writeList(home, lines);
}

inline void copyFixture(const testing_support::TempHome& home, const QString& relative) {
  QFile f(testing_support::fixture(relative));
  f.open(QIODevice::ReadOnly);
  home.writeBytes(relative, f.readAll());
}

// kiri, kiri_yoru and mochi with the fixtures' own list file.
inline void copySamples(const testing_support::TempHome& home, const QString& listName = QStringLiteral("ghost.txt")) {
  for (const char* f : {"ghosts/kiri/kiri.txt", "ghosts/kiri/kiri_yoru.txt", "ghosts/kiri/kiri.png", "ghosts/mochi/mochi.txt",
                        "ghosts/mochi/mochi.bmp"})
    copyFixture(home, QString::fromLatin1(f));
  QFile f(testing_support::fixture(QStringLiteral("ghost.txt")));
  f.open(QIODevice::ReadOnly);
  home.writeBytes(listName, f.readAll());
}

// Kavrel's table loaded from the home's list file, without any box.
inline int loadHome(const testing_support::TempHome& home) {
  mdlKavrel::SetProgramFolder(home.path());
  mdlGhostList::SetErrorBox([](const QString&, const QString&) {});
  return mdlKavrel::LoadList();
}

}  // namespace kavrelTest
