#pragma once
// The ghost list Kavrel edits: one list line per entry of the ghost table, and the rules every
// edit keeps (the default entry pinned on top, the change flag, the image list's stale flag).
// Kavrel changes the table only through this model, so that the list shows every change.
#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <functional>

#include "kavrel/kavrel_state.h"

class GhostListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum SortKey { kByDefinitionPath = 0, kBySakuraName = 1, kByVersion = 2, kByFileDate = 3 };

  explicit GhostListModel(QObject* parent = nullptr);

  // Row r shows entry r + 1.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Entry 1 named "(default)" keeps the top of the list.
  bool HasDefaultEntry() const;

  // The list file; both clear the change flag (saving only when it succeeds).
  int LoadList();
  bool SaveList();

  // Edits of entry n (from 1). Each returns false and changes nothing when n is out of range
  // or the move would pass the default entry; every edit done sets the change flag.
  bool MoveUp(int n);
  bool MoveDown(int n);
  bool RemoveGhost(int n);
  bool SetGhostEnabled(int n, bool enabled);
  bool SetGhostPublish(int n, bool publish);

  // Enabled entries rise above disabled ones, FMO-registered ones first when asked, then by
  // key; the default entry keeps its place.
  void SortGhostTable(int keyKind, bool fmoFirst);

  // The typed folder may only name one folder directly under the program folder.
  void SetInstallSettings(const QString& typedFolder, bool privDir, bool fmoDefault);

  mdlKavrel::InstallStep InstallOne(const QString& path, bool overwrite);
  mdlKavrel::DropOutcome InstallDropped(const QStringList& paths, bool overwrite,
                                        const std::function<void(int)>& progress = {});

  // True while the list differs from what was last loaded or saved.
  bool changed() const { return changed_; }

 Q_SIGNALS:
  void changedFlagChanged(bool changed);

 private:
  void setChanged(bool changed);
  bool validEntry(int n) const;
  void swapWithNext(int n);
  bool setFlag(int n, void (*set)(int, bool), bool value);
  void afterInstall(int installed);

  // The rows the views were told of: an install changes the table before the model can say how.
  int rows_ = 0;
  bool changed_ = false;
};
