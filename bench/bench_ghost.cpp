/*
 * Times two shared-library paths on generated input: loading a ghost list of 5000 small
 * definitions, and resolving surface numbers in one definition with 1000 numbered rows. The list
 * folder is built in a static on the first call and reused by every later call of its benchmark.
 * The surface benchmark writes its own definition, clears the ghost table and loads it before the
 * timed loop, and skips the run when loading gives ghost 0. BENCHMARK_MAIN supplies the entry
 * point.
 */
#include <benchmark/benchmark.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/textfile.h"

namespace {

// A list of 5000 small definitions, each with its sprite sheet, written once.
struct ListFolder {
  // The folder lives as long as this object, which the static below keeps until the program exits.
  QTemporaryDir dir;
  QString listPath;
  ListFolder() {
    const QString ghosts = dir.path() + QStringLiteral("/Ghost/");
    QDir().mkpath(ghosts);
    // Holds only three bytes; all 5000 definitions name it through surfacefile=face.png.
    text::writeBytesFile(ghosts + QStringLiteral("face.png"), "png");
    QStringList list{QStringLiteral("INSTALL,,FMO,\"Ghost\\\"")};
    for (int i = 0; i < 5000; ++i) {
      const QString name = QStringLiteral("g%1.txt").arg(i);
      text::writeTextLines(ghosts + name,
                           {QStringLiteral("PLG3:Pelorin-Ghost for Ver.3"), QStringLiteral("sakura=さくら%1").arg(i),
                            QStringLiteral("unyu=うにゅう"), QStringLiteral("sakura2=はる"),
                            QStringLiteral("craftman=bench"), QStringLiteral("update=2004/2/1"),
                            QStringLiteral("surfacefile=face.png"), QStringLiteral("0-11:*,20-25:+"),
                            QStringLiteral("alias=sakura.0=0|20"), QStringLiteral("sequential=5=6>7>*"),
                            QStringLiteral("/EOF")});
      list << QStringLiteral("GHOST,さくら%1,FMO,\"Ghost\\%2\"").arg(i).arg(name);
    }
    list << QString() << QStringLiteral("/EOF");
    listPath = dir.path() + QStringLiteral("/ghost.txt");
    text::writeTextLines(listPath, list);
  }
};

void BM_LoadGhostList5000(benchmark::State& state) {
  // The benchmark library calls this function several times, so the static makes the 5000 files
  // get written only on the first call.
  static const auto folder = std::make_unique<ListFolder>();
  int count = 0;
  for (auto _ : state) {
    count = mdlGhostList::LoadGhostList(folder->listPath);
    benchmark::DoNotOptimize(count);
  }
  // Reports the count from the last iteration.
  state.counters["ghosts"] = count;
}
BENCHMARK(BM_LoadGhostList5000)->Unit(benchmark::kMillisecond);

void BM_ResolveSurface1000Rows(benchmark::State& state) {
  QTemporaryDir dir;
  QStringList lines{QStringLiteral("PLG3"), QStringLiteral("sakura=a"), QStringLiteral("unyu=b")};
  for (int n = 0; n < 1000; ++n) lines << QStringLiteral("%1:%2").arg(n).arg(n % 50);
  lines << QStringLiteral("alias=sakura.3=1|2|3") << QStringLiteral("sequential=7=8>9");
  const QString path = dir.path() + QStringLiteral("/big.txt");
  text::writeTextLines(path, lines);
  mdlGhost::ResetGhostTable();
  const int ghost = mdlGhost::LoadGhostDefinition(path);
  if (ghost == 0) {
    state.SkipWithError("definition did not load");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    // n & 1 alternates 0 and 1, and n % 1200 walks 0 to 1199, so surfaces 1000 to 1199 have no row
    // of their own.
    benchmark::DoNotOptimize(mdlGhost::ResolveSurface(ghost, static_cast<int>(n & 1), n % 1200));
    ++n;
  }
}
BENCHMARK(BM_ResolveSurface1000Rows);

}  // namespace

BENCHMARK_MAIN();
