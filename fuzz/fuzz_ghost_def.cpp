// Any bytes as a ghost definition file and as a ghost list file, read from a folder by the
// loaders the viewer and the ghost manager use. The input is the definition "fz\fz.txt"; from
// a line "--8<--" on, what follows is the list "ghost.txt" instead of the sample list (which names
// the definition beside the sample ghosts kiri and mochi, whose sheets are there too).
//
// After each reading every ghost's rows lie inside the shared tables, every surface resolves to
// a sprite its rows name, "hidden" or "undefined", and a list saved and read again gives the
// same ghosts.
#include <QByteArrayView>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include "fuzz_support.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"

namespace {

const QByteArrayView kListMark("\n--8<--\n");
const QByteArray kSampleList =
    "INSTALL,PrivDir,FMO,\"ghosts\\\"\r\n"
    "GHOST,fz,FMO,\"fz\\fz.txt\"\r\n"
    "GHOST,kiri,FMO,\"ghosts\\kiri\\kiri.txt\"\r\n"
    "#GHOST,fz2,,\"fz\\fz.txt\"\r\n"
    "GHOST,mochi,,\"ghosts\\mochi\\mochi.txt\"\r\n"
    "\r\n/EOF\r\n";

void checkRange(const mdlGhost::RowRange& r, int32_t rows, const char* what, int index) {
  const bool none = r.first == 0 && r.last == 0;
  fuzzing::check(none || (r.first >= 1 && r.first <= r.last && r.last <= rows), what,
                 QStringLiteral("ghost %1: %2..%3 of %4").arg(index).arg(r.first).arg(r.last).arg(rows));
}

// The surfaces worth asking for: the base ones, the ends of the range, and those the rows name.
void checkGhost(int index) {
  const mdlGhost::GhostRecord g = mdlGhost::GetGhost(index);
  checkRange(g.SurfaceRange, mdlGhost::SurfaceRowCount(), "surface rows outside the table", index);
  checkRange(g.SequenceRange, mdlGhost::SequenceRowCount(), "sequence rows outside the table", index);
  checkRange(g.AliasRange, mdlGhost::AliasRowCount(), "alias rows outside the table", index);
  QList<int> surfaces = {0, 1, 10, 11, 65, -1, 32767, -32768, 99999};
  QSet<int> sprites = {-1, -2};
  if (g.SurfaceRange.first != 0)
    for (int32_t row = g.SurfaceRange.first; row <= g.SurfaceRange.last; ++row) {
      if (row <= g.SurfaceRange.first + 64) surfaces << mdlGhost::SurfaceMapRow(row).Surface;
      sprites << mdlGhost::SurfaceMapRow(row).Sprite;
    }
  // A surface shows a sprite one of its rows names (any number the file gave), or none.
  for (int side = -1; side <= 1; ++side)
    for (int n : surfaces) {
      const int sprite = mdlGhost::ResolveSurface(index, side, n);
      fuzzing::check(sprites.contains(sprite), "a surface resolved to a sprite no row names", QString::number(sprite));
    }
  (void)mdlGhost::GhostErrorReport(index);
}

void checkTable() {
  const int count = mdlGhost::GhostCount();
  fuzzing::check(count >= 0 && count <= mdlGhostList::kMaxGhosts + 2, "ghost count out of range", QString::number(count));
  for (int i = 0; i <= count; ++i) checkGhost(i);
  for (int side = 0; side <= 1; ++side) {
    mdlGhost::ClearSequence(side);
    for (int step = 0; step < 4; ++step) (void)mdlGhost::NextSequenceSprite(side);
  }
}

struct Listed {
  QString name;
  bool enabled;
  bool publish;
  QString path;
  bool operator==(const Listed&) const = default;
};

QString describe(const QList<Listed>& all) {
  QString s;
  for (const Listed& l : all)
    s += QStringLiteral("[%1|%2|%3|%4] ").arg(l.name).arg(l.enabled).arg(l.publish).arg(l.path);
  return s;
}

QList<Listed> listed() {
  QList<Listed> all;
  for (int i = 1; i <= mdlGhost::GhostCount(); ++i) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
    // A list name keeps a double quote as its full-width form.
    all.push_back({QString(g.ListName).replace(QLatin1Char('"'), QChar(0xFF02)), g.Enabled, g.PublishInFMO, g.DefinitionPath});
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::home(argc, argv);
  fuzzing::copyFixture(QStringLiteral("ghosts/kiri/kiri.txt"), QStringLiteral("ghosts/kiri/kiri.txt"));
  fuzzing::copyFixture(QStringLiteral("ghosts/kiri/kiri.png"), QStringLiteral("ghosts/kiri/kiri.png"));
  fuzzing::copyFixture(QStringLiteral("ghosts/mochi/mochi.txt"), QStringLiteral("ghosts/mochi/mochi.txt"));
  fuzzing::copyFixture(QStringLiteral("ghosts/mochi/mochi.bmp"), QStringLiteral("ghosts/mochi/mochi.bmp"));
  fuzzing::copyFixture(QStringLiteral("ghosts/kiri/kiri.png"), QStringLiteral("fz/fz.png"));
  QDir().mkpath(fuzzing::home() + QStringLiteral("fz"));
  mdlGhostList::SetErrorBox([](const QString&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView input(data, static_cast<qsizetype>(size));
  const qsizetype mark = input.indexOf(kListMark);
  const QByteArrayView definition = mark < 0 ? input : input.first(mark);
  const QByteArray list = mark < 0 ? kSampleList : input.sliced(mark + kListMark.size()).toByteArray();
  const QString definitionPath =
      fuzzing::writeInput(QStringLiteral("fz/fz.txt"), reinterpret_cast<const uint8_t*>(definition.data()), definition.size());
  const QString listPath =
      fuzzing::writeInput(QStringLiteral("ghost.txt"), reinterpret_cast<const uint8_t*>(list.data()), list.size());

  // The three tables of the suite: the viewer's, Kavrel's and Vemmick's.
  mdlGhost::GhostTableOptions options;
  options.builtInGhost = size % 3 != 1;
  options.markUnknownDates = size % 3 == 1;
  options.reportReadErrors = size % 3 == 2;
  mdlGhost::SetGhostTableOptions(options);

  // The definition alone, twice, so that the second is a duplicate of the first.
  mdlGhost::ResetGhostTable();
  QString error;
  const int first = mdlGhost::LoadGhostDefinition(definitionPath, &error);
  const int second = mdlGhost::LoadGhostDefinition(definitionPath, &error);
  fuzzing::check((first == 0) == (second == 0), "the same definition loaded once but not twice");
  if (second != 0)
    fuzzing::check(mdlGhost::GetGhost(second).ErrorFlags & mdlGhost::flag::kDuplicate, "a second copy is not marked as a duplicate");
  checkTable();

  // The list that names it, saved and read again.
  const int count = mdlGhostList::LoadGhostList(listPath);
  fuzzing::check(count == 0 || count == mdlGhost::GhostCount(), "the list reader's count is not the table's");
  checkTable();
  if (count == 0) return 0;
  const QList<Listed> before = listed();
  const QString missing = mdlGhost::MissingLines();
  if (!mdlGhostList::SaveGhostList()) fuzzing::fail("the list could not be saved");
  const int again = mdlGhostList::LoadGhostList(listPath);
  fuzzing::check(again == count, "a saved list reads back with another count", QStringLiteral("%1 then %2").arg(count).arg(again));
  fuzzing::check(listed() == before, "a saved list reads back with other ghosts", describe(before) + QStringLiteral("\n") + describe(listed()));
  fuzzing::check(mdlGhost::MissingLines() == missing, "a saved list reads back with other missing lines", missing);
  return 0;
}
