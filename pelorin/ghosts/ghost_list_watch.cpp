#include "pelorin/ghosts/ghost_list_watch.h"

#include "shared/datapath.h"
#include "shared/textfile.h"

#include <QFileInfo>

GhostListWatch::GhostListWatch(QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &GhostListWatch::check);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
}

void GhostListWatch::watch(const QString& listPath) {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  path_ = listPath;
  arm();
  remember();
}

void GhostListWatch::remember() { seen_ = current(); }

std::optional<QString> GhostListWatch::current() const {
  const QString file = text::findFile(path_);
  if (file.isEmpty()) return std::nullopt;
  return text::readTextFile(file);
}

// A save through a temporary file and a rename leaves the watch on the old, deleted file.
void GhostListWatch::arm() {
  if (path_.isEmpty()) return;
  const QString folder = QFileInfo(path_).absolutePath();
  if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir()) watcher_.addPath(folder);
  const QString file = text::findFile(path_);
  if (!file.isEmpty() && !watcher_.files().contains(file)) watcher_.addPath(file);
}

void GhostListWatch::check() {
  arm();
  const std::optional<QString> now = current();
  // A list that cannot be read just now (removed mid-save) is no change to act on.
  if (!now || now == seen_) return;
  seen_ = now;
  Q_EMIT changed();
}
