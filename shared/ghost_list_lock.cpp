/*
 * Wraps a QLockFile in the list folder: tryLock sorts Qt's outcomes into Taken, Held or
 * Unavailable, and holder reads the lock file's recorded owner for messages.
 */
#include "shared/ghost_list_lock.h"

#include <QLockFile>
#include <QSysInfo>

namespace mdlGhostList {

ListLock::ListLock(const QString& folder)
    : path_((folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/') + kListLockName), lock_(std::make_unique<QLockFile>(path_)) {
  // Held for a whole session, so age says nothing; only a holder that is gone makes it stale.
  lock_->setStaleLockTime(0);
}

ListLock::~ListLock() = default;

ListLock::Result ListLock::tryLock(int waitMs) {
  // A lock this object already holds counts as taken without trying again.
  if (lock_->isLocked() || lock_->tryLock(waitMs)) return Result::Taken;
  return lock_->error() == QLockFile::LockFailedError ? Result::Held : Result::Unavailable;
}

void ListLock::unlock() { lock_->unlock(); }

bool ListLock::isLocked() const { return lock_->isLocked(); }

QString ListLock::holder() const {
  qint64 pid = 0;
  QString host;
  QString app;
  if (!lock_->getLockInfo(&pid, &host, &app)) return {};
  QString who = (app.isEmpty() ? QStringLiteral("?") : app) + QStringLiteral(" (PID ") + QString::number(pid) + u')';
  // The host is named only when it differs from this machine's.
  if (!host.isEmpty() && host != QSysInfo::machineHostName()) who += QStringLiteral(" on ") + host;
  return who;
}

}  // namespace mdlGhostList
