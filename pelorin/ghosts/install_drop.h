#pragma once
// Ghosts installed by dropping their definition files on the viewer: each file is copied into
// the install folder and registered, and the viewer tells in a talk of its own what it found.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QMimeData;

namespace mdlGhostDrop {

// More files than this in one drop install nothing.
inline constexpr int kMaxDroppedFiles = 16;
// How long a drop waits for another program's hold on the ghost list to end.
inline constexpr int kListLockWaitMs = 1000;

// What the installation needs from the window and the other modules (the window wires them to
// the FMO, the surface cache and the wait pointer). Empty members are skipped.
struct InstallHooks {
  std::function<void()> refreshFmo;
  std::function<void()> clearSurfaceCache;
  std::function<void(bool busy)> setBusyPointer;
};

struct InstallResult {
  int installed = 0;      // ghosts installed
  bool listBusy = false;  // another program (Kavrel) was editing the list: nothing was installed
  QString report;         // the viewer's own talk that was queued
};

// Installs the dropped definition files in the order given; `overwrite` is the Shift key
// held while dropping. The ghost list must have been loaded before (its folder is where the
// files go and where the list is saved); the list's lock is held while it is changed.
InstallResult InstallDroppedGhosts(const QStringList& paths, bool overwrite, const InstallHooks& hooks);

// The local files a drop carries; nothing when the drop carries no files at all (then it is
// not ours to handle). Addresses that are no local files are left out.
std::optional<QStringList> DroppedFiles(const QMimeData* data);

}  // namespace mdlGhostDrop
