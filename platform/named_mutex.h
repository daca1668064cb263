#pragma once
// Named mutexes shared by the programs of the desktop: a lock file mutex/ENC(M) in the runtime
// folder held with flock(LOCK_EX). The kernel lets go of a lock whose holder dies, so an
// abandoned mutex is simply taken by the next waiter.
#include <QByteArray>
#include <QString>

#include <thread>

namespace platform {

inline constexpr int kMutexWaitMs = 2000;

enum class MutexState {
  Unlocked,
  Locked,
  Busy,    // another holder kept it for the whole wait
  Failed,  // the runtime folder or the lock file cannot be used (error() says why)
};

class NamedMutex {
 public:
  NamedMutex() = default;
  ~NamedMutex() { unlock(); }
  NamedMutex(NamedMutex&& o) noexcept;
  NamedMutex& operator=(NamedMutex&& o) noexcept;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Waits at most `timeoutMs` for the mutex. A thread that holds it already takes it again at
  // once (it then has to let go as many times).
  static NamedMutex lock(const QString& name, int timeoutMs = kMutexWaitMs);
  // Takes the mutex only when nobody holds it: Busy tells that another program (another
  // instance, for a single-instance lock) has it.
  static NamedMutex tryLock(const QString& name);

  bool isLocked() const { return state_ == MutexState::Locked; }
  MutexState state() const { return state_; }
  const QString& error() const { return error_; }
  void unlock();

 private:
  QByteArray path_;
  MutexState state_ = MutexState::Unlocked;
  QString error_;
};

// Whether some program holds the mutex now; creates nothing.
bool isNamedMutexHeld(const QString& name);

// The mutex that guards the FMO block `blockName`: the block name followed by "FMO".
QString fmoMutexName(const QString& blockName);

}  // namespace platform
