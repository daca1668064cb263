#pragma once
// One editor of a ghost list at a time: a lock file beside the list, held by Kavrel while it
// runs and by the viewer while it installs dropped ghosts. A holder that died leaves a lock the
// next taker recognises (its process is gone) and takes over.
#include <QString>

#include <memory>

class QLockFile;

namespace mdlGhostList {

inline const QString kListLockName = QStringLiteral(".ghost-list.lock");

class ListLock {
 public:
  enum class Result {
    Taken,
    Held,         // another running program holds it
    Unavailable,  // the folder takes no lock file (missing, read-only); nobody else can hold one
  };

  // The lock of the list in `folder`.
  explicit ListLock(const QString& folder);
  ~ListLock();
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

  // Waits at most `waitMs` for a lock another program holds.
  Result tryLock(int waitMs = 0);
  void unlock();
  bool isLocked() const;
  // The holder as "kavrel (PID 1234)" (its executable) ("... on HOST" from another machine); empty when unknown.
  QString holder() const;
  QString path() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace mdlGhostList
