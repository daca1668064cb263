/*
 * Presents the shared ghost table as a one-column list model and routes every edit through methods
 * that tell attached views what moved. Row r shows entry r + 1, and rows_ holds the count the
 * views were last told, refreshed inside each begin/end pair. Each edit sets the change flag,
 * which emits changedFlagChanged only when it actually flips, and most edits also mark the image
 * list stale. Installs change the table before the model hears of them, so they end in a full
 * reset.
 */
#include "ghost_list_model.h"

#include <QFileInfo>
#include <utility>
#include <vector>

#include "kavrel/ghost_lines.h"
#include "shared/datapath.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/text.h"

namespace {

constexpr char16_t kDefaultListName[] = u"(default)";

// Builds the text compared for one sort kind; an unknown kind, or a definition file that findFile
// cannot locate, gives an empty key, which sorts before any non-empty one.
QString sortKeyOf(const mdlGhost::GhostRecord& g, int kind) {
  switch (kind) {
    case GhostListModel::kByDefinitionPath:
      return g.DefinitionPath.toUpper();
    case GhostListModel::kBySakuraName:
      return text::fullWidth(g.SakuraName);
    case GhostListModel::kByVersion:
      return g.UpdateDate;
    case GhostListModel::kByFileDate: {
      const QString found = text::findFile(g.DefinitionPath);
      if (found.isEmpty()) return QString();
      // Zero-padded, so that the text order is the time order.
      return QFileInfo(found).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    default:
      return QString();
  }
}

// Whether neighbours a (above) and b (below) change places in a sorting pass.
bool sortsBelow(const mdlGhost::GhostRecord& a, const QString& keyA, const mdlGhost::GhostRecord& b, const QString& keyB,
                bool fmoFirst) {
  // Returning b.Enabled swaps the pair only when the lower entry is enabled and the upper one is
  // not, so enabled entries rise; the FMO test works the same way. Equal keys fall back to the
  // definition path, so entries swap only when strictly out of order.
  if (a.Enabled != b.Enabled) return b.Enabled;
  if (fmoFirst && a.PublishInFMO != b.PublishInFMO) return b.PublishInFMO;
  const int c = QString::compare(keyA, keyB, Qt::CaseSensitive);
  return c > 0 || (c == 0 && QString::compare(a.DefinitionPath, b.DefinitionPath, Qt::CaseSensitive) > 0);
}

}  // namespace

GhostListModel::GhostListModel(QObject* parent) : QAbstractListModel(parent), rows_(mdlGhost::GhostCount()) {}

int GhostListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant GhostListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) return {};
  // Entry numbers start at 1, so row 0 asks for entry 1, the only one that can be drawn as the
  // pinned default.
  const int n = index.row() + 1;
  return mdlGhostLines::ListLine(mdlGhost::GetGhost(n), n, n == 1 && HasDefaultEntry(), mdlKavrel::ProgramFolder());
}

bool GhostListModel::HasDefaultEntry() const {
  return mdlGhost::GhostCount() >= 1 && mdlGhost::GetGhost(1).ListName == QStringView(kDefaultListName);
}

void GhostListModel::setChanged(bool changed) {
  if (changed_ == changed) return;
  changed_ = changed;
  Q_EMIT changedFlagChanged(changed);
}

bool GhostListModel::validEntry(int n) const { return n >= 1 && n <= rows_; }

int GhostListModel::LoadList() {
  beginResetModel();
  const int count = mdlKavrel::LoadList();
  rows_ = mdlGhost::GhostCount();
  endResetModel();
  setChanged(false);
  mdlKavrel::SetImageListStale(true);
  return count;
}

bool GhostListModel::SaveList() {
  if (!mdlKavrel::SaveList()) return false;
  setChanged(false);
  return true;
}

void GhostListModel::swapWithNext(int n) {
  // Entry n + 1 (row n) takes the row above it.
  beginMoveRows(QModelIndex(), n, n, QModelIndex(), n - 1);
  mdlGhost::SwapGhosts(n, n + 1);
  endMoveRows();
  // Both lines show their entry number, which the move changed, so both are redrawn.
  Q_EMIT dataChanged(index(n - 1), index(n), {Qt::DisplayRole});
  setChanged(true);
  mdlKavrel::SetImageListStale(true);
}

bool GhostListModel::MoveUp(int n) {
  // Entry 1 cannot rise, and entry 2 may not pass a pinned default; MoveUp(3) trades entries 2 and
  // 3 through swapWithNext(2).
  if (n < 2 || !validEntry(n) || (n == 2 && HasDefaultEntry())) return false;
  swapWithNext(n - 1);
  return true;
}

bool GhostListModel::MoveDown(int n) {
  if (!validEntry(n) || n == rows_ || (n == 1 && HasDefaultEntry())) return false;
  swapWithNext(n);
  return true;
}

bool GhostListModel::RemoveGhost(int n) {
  if (!validEntry(n)) return false;
  beginRemoveRows(QModelIndex(), n - 1, n - 1);
  mdlGhost::RemoveGhost(n);
  // rows_ is refreshed before endRemoveRows, so rowCount already agrees when views react.
  rows_ = mdlGhost::GhostCount();
  endRemoveRows();
  // The lines below carry their numbers, one less now.
  if (n <= rows_) Q_EMIT dataChanged(index(n - 1), index(rows_ - 1), {Qt::DisplayRole});
  setChanged(true);
  mdlKavrel::SetImageListStale(true);
  return true;
}

// The table function does the change and only that row is redrawn; unlike the other edits, this
// leaves the image list's stale flag untouched.
bool GhostListModel::setFlag(int n, void (*set)(int, bool), bool value) {
  if (!validEntry(n)) return false;
  set(n, value);
  Q_EMIT dataChanged(index(n - 1), index(n - 1), {Qt::DisplayRole});
  setChanged(true);
  return true;
}

bool GhostListModel::SetGhostEnabled(int n, bool enabled) { return setFlag(n, mdlGhost::SetGhostEnabled, enabled); }

bool GhostListModel::SetGhostPublish(int n, bool publish) { return setFlag(n, mdlGhost::SetGhostPublish, publish); }

void GhostListModel::SortGhostTable(int keyKind, bool fmoFirst) {
  const int count = rows_;
  if (count >= 2) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // keys and rec are indexed by entry number, so slot 0 stays unused; where is indexed by row.
    std::vector<QString> keys(count + 1);
    std::vector<mdlGhost::GhostRecord> rec(count + 1);
    // where[r]: the row that held row r's entry before the sort.
    std::vector<int> where(count);
    for (int i = 1; i <= count; ++i) {
      rec[i] = mdlGhost::GetGhost(i);
      keys[i] = sortKeyOf(rec[i], keyKind);
      where[i - 1] = i - 1;
    }
    // A pinned default is left out of the passes, so d starts at entry 2 and entry 1 never moves.
    const int first = HasDefaultEntry() ? 2 : 1;
    // A bubble sort of neighbours, so that equal entries keep their order.
    for (int pass = 0; pass < 2 * count; ++pass) {
      bool swapped = false;
      for (int d = first; d < count; ++d) {
        if (!sortsBelow(rec[d], keys[d], rec[d + 1], keys[d + 1], fmoFirst)) continue;
        // The table, keys, records and row map are swapped together so they stay aligned.
        mdlGhost::SwapGhosts(d, d + 1);
        std::swap(keys[d], keys[d + 1]);
        std::swap(rec[d], rec[d + 1]);
        std::swap(where[d - 1], where[d]);
        swapped = true;
      }
      // A pass without a swap means the order is final, and the loop stops early.
      if (!swapped) break;
    }
    std::vector<int> rowNow(count);
    // rowNow inverts where: if where ends as {2, 0, 1}, rowNow becomes {1, 2, 0}, so an index that
    // pointed at row 0 moves to row 1.
    for (int r = 0; r < count; ++r) rowNow[where[r]] = r;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& i : before) after << index(rowNow[i.row()]);
    // Persistent indexes, such as a view's selection, follow their entries instead of staying on
    // the old rows.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }
  // Reached even for fewer than two entries, so sorting always marks the list changed.
  setChanged(true);
  mdlKavrel::SetImageListStale(true);
}

void GhostListModel::SetInstallSettings(const QString& typedFolder, bool privDir, bool fmoDefault) {
  mdlGhostList::SetInstallSettings(mdlGhostList::InstallFolderName(typedFolder), privDir, fmoDefault);
  setChanged(true);
}

void GhostListModel::afterInstall(int installed) {
  // Zero installs leave the model and both flags alone.
  if (installed < 1) return;
  // An install appends, replaces in place or drops duplicates of the file: the list starts over.
  beginResetModel();
  // Up to this point rows_ still holds the pre-install count, which is what the views were told.
  rows_ = mdlGhost::GhostCount();
  endResetModel();
  setChanged(true);
  mdlKavrel::SetImageListStale(true);
}

mdlKavrel::InstallStep GhostListModel::InstallOne(const QString& path, bool overwrite) {
  mdlKavrel::InstallStep step = mdlKavrel::InstallOne(path, overwrite);
  // A -1 (file exists) or a failure counts as no install.
  afterInstall(step.result >= 1 ? 1 : 0);
  return step;
}

mdlKavrel::DropOutcome GhostListModel::InstallDropped(const QStringList& paths, bool overwrite,
                                                      const std::function<void(int)>& progress) {
  mdlKavrel::DropOutcome out = mdlKavrel::InstallDropped(paths, overwrite, progress);
  afterInstall(out.installed);
  return out;
}
