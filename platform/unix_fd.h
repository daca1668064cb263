#pragma once
// Small helpers for the platform files that speak POSIX: an owned descriptor, the
// monotonic time that limits waits on sockets and locks, and the text of errno.
#include <QString>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  // close() is not retried on EINTR: Linux has released the descriptor either way.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Real monotonic milliseconds; waits on other processes never follow an injected clock.
inline int64_t monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// This process's id and effective user, asked once and again in a forked child: both are
// needed on every message, and each system call counts there.
struct ProcessIds {
  pid_t pid;
  uid_t euid;
};
const ProcessIds& processIds();

// The system's words for the current errno, for error texts.
QString errnoText();

inline void sleepMs(int ms) {
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
