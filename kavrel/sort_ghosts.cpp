/*
 * Sorts the ghost table in place by swapping neighbours. For every SwapGhosts call the code makes
 * the same swap in a precomputed key array and in a copy of the records, so the comparisons never
 * re-read the table.
 */
#include "sort_ghosts.h"

#include <QFileInfo>
#include <QString>
#include <utility>
#include <vector>

#include "kavrel/ghost_lines.h"
#include "shared/datapath.h"
#include "shared/text.h"
#include "shared/ghost_def.h"

namespace mdlSortGhosts {
namespace {

QString keyOf(const mdlGhost::GhostRecord& g, int kind) {
  switch (kind) {
    case kByDefinitionPath:
      // Upper-cased so that the path order ignores letter case.
      return g.DefinitionPath.toUpper();
    case kBySakuraName:
      return text::fullWidth(g.SakuraName);
    case kByVersion:
      return g.UpdateDate;
    case kByFileDate: {
      const QString found = text::findFile(g.DefinitionPath);
      // A definition that cannot be found gets an empty key and so sorts before every dated one.
      if (found.isEmpty()) return QString();
      // Zero-padded, so that the text order is the time order.
      return QFileInfo(found).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    default:
      return QString();
  }
}

}  // namespace

void SortGhostTable(int keyKind, bool fmoFirst) {
  const int count = mdlGhost::GhostCount();
  if (count < 2) return;
  // Index 0 stays unused so that the indexes match the table's 1-based numbering.
  std::vector<QString> keys(count + 1);
  std::vector<mdlGhost::GhostRecord> rec(count + 1);
  for (int i = 1; i <= count; ++i) {
    rec[i] = mdlGhost::GetGhost(i);
    keys[i] = keyOf(rec[i], keyKind);
  }
  const bool pinned = mdlGhostLines::HasDefaultEntry();
  auto swap = [&](int d) {
    mdlGhost::SwapGhosts(d, d + 1);
    std::swap(keys[d], keys[d + 1]);
    std::swap(rec[d], rec[d + 1]);
  };
  // These are bubble passes that end early after a pass with no swaps; 2 * count puts an upper
  // bound on the loop.
  for (int pass = 0; pass < 2 * count; ++pass) {
    bool swapped = false;
    for (int d = 1; d < count; ++d) {
      // Skipping the first pair keeps entry 1 in place, while entry 2 can still move further down.
      if (d == 1 && pinned) continue;
      const mdlGhost::GhostRecord& a = rec[d];
      const mdlGhost::GhostRecord& b = rec[d + 1];
      bool doSwap = false;
      if (!a.Enabled && b.Enabled) {
        doSwap = true;
      } else if (a.Enabled == b.Enabled) {
        // Only an FMO entry below a non-FMO one swaps; the reverse pair also fails the next
        // condition and stays as it is.
        if (fmoFirst && b.PublishInFMO && !a.PublishInFMO) {
          doSwap = true;
        } else if (!fmoFirst || a.PublishInFMO == b.PublishInFMO) {
          const int c = QString::compare(keys[d], keys[d + 1], Qt::CaseSensitive);
          // Equal keys fall back to the definition path, compared case-sensitively, so that the
          // order is fully determined.
          doSwap = c > 0 || (c == 0 && QString::compare(a.DefinitionPath, b.DefinitionPath, Qt::CaseSensitive) > 0);
        }
      }
      if (doSwap) {
        swap(d);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

}  // namespace mdlSortGhosts
