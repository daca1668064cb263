#include "named_mutex.h"

#include "platform/runtime_folder.h"
#include "platform/unix_fd.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>

namespace platform {
namespace {

// Locks this process holds, by lock file. flock conflicts between two descriptors of one
// process, so a second lock by the holding thread must reuse the first.
struct Held {
  UniqueFd fd;
  std::thread::id owner;
  int count = 0;
};

struct Table {
  std::mutex lock;
  pid_t pid = 0;
  std::map<QByteArray, Held> held;
};

Table& table() {
  static Table* t = new Table;  // outlives every NamedMutex, also static ones
  return *t;
}

// Caller holds table().lock. A forked child shares the parent's lock descriptions: closing
// its copies keeps the parent's locks, unlocking them would not.
void forgetInheritedLocks(Table& t) {
  const pid_t pid = processIds().pid;
  if (t.pid == pid) return;
  t.held.clear();
  t.pid = pid;
}

// Opens the lock file without following links or blocking on something that is no file.
UniqueFd openLockFile(const QByteArray& path, bool create, QString* error) {
  UniqueFd fd(::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0), 0600));
  if (!fd.valid()) {
    const int e = errno;
    if (error) *error = QStringLiteral("The lock file %1 cannot be opened: %2").arg(QFile::decodeName(path), errnoText());
    errno = e;
    return fd;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != processIds().euid) {
    errno = EPERM;
    if (error) *error = QStringLiteral("The lock file %1 is not a file of this user.").arg(QFile::decodeName(path));
    fd.reset();
    return fd;
  }
  if ((st.st_mode & 07777) != 0600) ::fchmod(fd.get(), 0600);  // an unusual umask at creation
  return fd;
}

// The lock is on the file the path names now, not on one removed meanwhile.
bool stillNamed(int fd, const QByteArray& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.constData(), &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

}  // namespace

NamedMutex::NamedMutex(NamedMutex&& o) noexcept : path_(std::move(o.path_)), state_(o.state_), error_(std::move(o.error_)) {
  o.state_ = MutexState::Unlocked;
}

NamedMutex& NamedMutex::operator=(NamedMutex&& o) noexcept {
  if (this != &o) {
    unlock();
    path_ = std::move(o.path_);
    state_ = o.state_;
    error_ = std::move(o.error_);
    o.state_ = MutexState::Unlocked;
  }
  return *this;
}

NamedMutex NamedMutex::lock(const QString& name, int timeoutMs) {
  NamedMutex m;
  m.path_ = runtimeObjectPath(RuntimeSubfolder::Mutexes, encodeRuntimeName(name), &m.error_);
  if (m.path_.isEmpty()) {
    m.state_ = MutexState::Failed;
    return m;
  }
  Table& t = table();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    forgetInheritedLocks(t);
    auto it = t.held.find(m.path_);
    if (it != t.held.end() && it->second.owner == std::this_thread::get_id()) {
      ++it->second.count;
      m.state_ = MutexState::Locked;
      return m;
    }
  }
  const int64_t deadline = monotonicMs() + std::max(timeoutMs, 0);
  int pauseMs = 1;
  for (bool retried = false;;) {
    UniqueFd fd = openLockFile(m.path_, true, &m.error_);
    if (!fd.valid() && errno == ENOENT && !retried) {
      // The subfolder has gone since the folder was checked: make it anew.
      retried = true;
      forgetRuntimeFolder();
      m.path_ = runtimeObjectPath(RuntimeSubfolder::Mutexes, encodeRuntimeName(name), &m.error_);
      if (!m.path_.isEmpty()) continue;
    }
    if (!fd.valid()) {
      m.state_ = MutexState::Failed;
      return m;
    }
    for (;;) {
      if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        m.error_ = QStringLiteral("The lock file %1 cannot be locked: %2").arg(QFile::decodeName(m.path_), errnoText());
        m.state_ = MutexState::Failed;
        return m;
      }
      const int64_t left = deadline - monotonicMs();
      if (left <= 0) {
        m.state_ = MutexState::Busy;
        return m;
      }
      // Polling keeps the wait bounded without signals or threads; a short pause at first
      // picks up a lock that is released at once.
      sleepMs(static_cast<int>(std::min<int64_t>(pauseMs, left)));
      pauseMs = std::min(pauseMs * 2, 10);
    }
    if (!stillNamed(fd.get(), m.path_)) continue;  // the file was removed under us: use the new one
    std::lock_guard<std::mutex> guard(t.lock);
    forgetInheritedLocks(t);
    Held& h = t.held[m.path_];
    h.fd = std::move(fd);
    h.owner = std::this_thread::get_id();
    h.count = 1;
    m.state_ = MutexState::Locked;
    return m;
  }
}

NamedMutex NamedMutex::tryLock(const QString& name) { return lock(name, 0); }

void NamedMutex::unlock() {
  if (state_ != MutexState::Locked) return;
  state_ = MutexState::Unlocked;
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  forgetInheritedLocks(t);
  auto it = t.held.find(path_);
  if (it == t.held.end()) return;
  if (--it->second.count > 0) return;
  ::flock(it->second.fd.get(), LOCK_UN);
  t.held.erase(it);
}

bool isNamedMutexHeld(const QString& name) {
  const QByteArray path = runtimeObjectPath(RuntimeSubfolder::Mutexes, encodeRuntimeName(name));
  if (path.isEmpty()) return false;
  {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    forgetInheritedLocks(t);
    if (t.held.count(path)) return true;
  }
  UniqueFd fd = openLockFile(path, false, nullptr);
  if (!fd.valid()) return false;
  // A shared probe never keeps two probing programs from each other.
  int r;
  do {
    r = ::flock(fd.get(), LOCK_SH | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r != 0 && errno == EWOULDBLOCK;
}

QString fmoMutexName(const QString& blockName) { return blockName + QStringLiteral("FMO"); }

}  // namespace platform
