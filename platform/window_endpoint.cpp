#include "window_endpoint.h"

#include "platform/runtime_folder.h"
#include "platform/unix_fd.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <vector>

namespace platform {
namespace {

int g_sendTimeoutMs = kSendTimeoutMs;
int g_frameTimeLimitMs = kFrameTimeLimitMs;

// Notifiers may be dropped from inside their own signal, so they go the deferred way.
struct NotifierDeleter {
  void operator()(QSocketNotifier* n) const {
    n->setEnabled(false);
    n->deleteLater();
  }
};
using NotifierPtr = std::unique_ptr<QSocketNotifier, NotifierDeleter>;

struct Endpoint {
  WindowHandle handle = 0;
  UniqueFd listenFd;
  QByteArray path;
  ino_t fileIno = 0;
  std::shared_ptr<MessageHandler> handler;
  NotifierPtr notifier;
  int64_t pausedUntil = 0;  // no descriptor left to accept with: wait a little
};

// One accepted connection whose request frame is still arriving or not yet handled.
struct Incoming {
  WindowHandle endpoint = 0;
  UniqueFd fd;
  QByteArray received;
  qsizetype have = 0;
  qsizetype frameSize = 0;  // known once the header is in
  int64_t deadline = 0;
  bool complete = false;
  NotifierPtr notifier;
};

// A send whose target did not reply while the sender could wait: its reply (if it comes) is
// read in the background until the usual limit has passed.
struct Lingering {
  UniqueFd fd;
  NotifierPtr notifier;
};

struct Hub {
  pid_t pid = 0;
  std::map<WindowHandle, Endpoint> endpoints;
  std::map<uint64_t, Incoming> incoming;  // keyed by arrival, so handled in order
  std::map<uint64_t, Lingering> lingering;
  uint64_t nextSeq = 1;
  int nextK = 1;
  QTimer* deadlineTimer = nullptr;
  bool cleanupRegistered = false;
};

void onListenActivated(WindowHandle handle);
void onIncomingActivated(uint64_t seq);

Hub& hub() {
  // Never destroyed: its Qt objects must go while the application still exists (see
  // closeAllEndpoints), not among the static destructors.
  static Hub* h = new Hub;
  const pid_t pid = processIds().pid;
  if (h->pid != pid) {
    // A forked child inherits the parent's endpoints; they are not its windows. Let go of the
    // descriptors without touching the parent's files or Qt objects.
    for (auto& [handle, ep] : h->endpoints) {
      (void)ep.notifier.release();
      ep.listenFd.reset();
    }
    for (auto& [seq, in] : h->incoming) {
      (void)in.notifier.release();
      in.fd.reset();
    }
    for (auto& [seq, l] : h->lingering) {
      (void)l.notifier.release();
      l.fd.reset();
    }
    h->endpoints.clear();
    h->incoming.clear();
    h->lingering.clear();
    h->deadlineTimer = nullptr;
    h->cleanupRegistered = false;
    h->pid = pid;
  }
  return *h;
}

bool hasEventLoop() { return QCoreApplication::instance() != nullptr; }

int64_t defaultResult(MessageKind kind) { return kind == MessageKind::CopyData ? 1 : 0; }

bool fillAddress(sockaddr_un& addr, const QByteArray& path) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.constData(), path.size());
  return true;
}

// --- receiving -----------------------------------------------------------------------------

void expireIncoming(int64_t now) {
  Hub& h = hub();
  for (auto it = h.incoming.begin(); it != h.incoming.end();) {
    if (!it->second.complete && it->second.deadline <= now)
      it = h.incoming.erase(it);  // closes without a reply
    else
      ++it;
  }
}

void scheduleDeadlines() {
  Hub& h = hub();
  if (!hasEventLoop()) return;
  int64_t next = INT64_MAX;
  for (const auto& [seq, in] : h.incoming)
    if (!in.complete) next = std::min(next, in.deadline);
  if (next == INT64_MAX) {
    if (h.deadlineTimer) h.deadlineTimer->stop();
    return;
  }
  if (!h.deadlineTimer) {
    h.deadlineTimer = new QTimer;
    h.deadlineTimer->setSingleShot(true);
    QObject::connect(h.deadlineTimer, &QTimer::timeout, [] {
      expireIncoming(monotonicMs());
      scheduleDeadlines();
    });
  }
  const int64_t wait = std::clamp<int64_t>(next - monotonicMs(), 0, INT_MAX - 1) + 1;
  if (!h.deadlineTimer->isActive() || h.deadlineTimer->remainingTime() > wait) h.deadlineTimer->start(static_cast<int>(wait));
}

// Reads what has arrived; a connection that ends early, breaks or sends no valid frame is
// dropped without a reply.
void readIncoming(uint64_t seq) {
  Hub& h = hub();
  auto it = h.incoming.find(seq);
  if (it == h.incoming.end() || it->second.complete) return;
  Incoming& in = it->second;
  // Until the header tells the size, read what a usual request takes in one go; a byte read
  // past the frame is of no harm, as nothing follows a request on its connection.
  constexpr qsizetype kFirstRead = 4096;
  for (;;) {
    const qsizetype want = in.frameSize ? in.frameSize : kFirstRead;
    if (in.received.size() < want) in.received.resize(want);
    const ssize_t n = ::recv(in.fd.get(), in.received.data() + in.have, want - in.have, MSG_DONTWAIT);
    if (n > 0) {
      in.have += n;
      if (in.frameSize == 0) {
        qsizetype size = 0;
        const FrameStatus s = checkRequestFrame(QByteArrayView(in.received.constData(), in.have), &size);
        if (s == FrameStatus::Invalid) break;
        if (in.have >= kRequestHeaderSize) {
          in.frameSize = size;
          if (in.have > size) in.have = size;
        }
      }
      if (in.frameSize && in.have >= in.frameSize) {
        in.complete = true;
        in.notifier.reset();
        return;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    break;  // end of stream before the frame was whole, or an error
  }
  h.incoming.erase(it);
}

void watchIncoming(uint64_t seq) {
  Hub& h = hub();
  auto it = h.incoming.find(seq);
  if (it == h.incoming.end() || it->second.complete || it->second.notifier || !hasEventLoop()) return;
  auto* n = new QSocketNotifier(it->second.fd.get(), QSocketNotifier::Read);
  QObject::connect(n, &QSocketNotifier::activated, [seq] { onIncomingActivated(seq); });
  it->second.notifier.reset(n);
}

void pauseListening(Endpoint& ep) {
  constexpr int kPauseMs = 100;
  ep.pausedUntil = monotonicMs() + kPauseMs;
  if (!ep.notifier) return;
  ep.notifier->setEnabled(false);
  const WindowHandle handle = ep.handle;
  QTimer::singleShot(kPauseMs, [handle] {
    Hub& h = hub();
    auto it = h.endpoints.find(handle);
    if (it != h.endpoints.end() && it->second.notifier) it->second.notifier->setEnabled(true);
  });
}

void acceptOne(WindowHandle handle) {
  Hub& h = hub();
  auto epIt = h.endpoints.find(handle);
  if (epIt == h.endpoints.end()) return;
  // One connection per call: the listening socket stays readable while more wait, and the
  // common single message then costs no extra accept that finds nothing.
  int fd;
  do {
    fd = ::accept4(epIt->second.listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  } while (fd < 0 && (errno == EINTR || errno == ECONNABORTED));
  if (fd < 0) {
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pauseListening(epIt->second);
    return;
  }
  UniqueFd conn(fd);
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != processIds().euid) return;  // closed at once
  const uint64_t seq = h.nextSeq++;
  Incoming& in = h.incoming[seq];
  in.endpoint = handle;
  in.fd = std::move(conn);
  in.deadline = monotonicMs() + g_frameTimeLimitMs;
  // The sender usually wrote its frame right after connecting: read it now.
  readIncoming(seq);
  auto it = h.incoming.find(seq);
  if (it != h.incoming.end() && !it->second.complete) {
    watchIncoming(seq);
    scheduleDeadlines();
  }
}

void writeReply(int fd, int64_t result) {
  const QByteArray frame = encodeReplyFrame(result);
  qsizetype done = 0;
  while (done < frame.size()) {
    const ssize_t n = ::send(fd, frame.constData() + done, frame.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the sender has gone (a post) or does not read: nobody waits for this reply
    }
  }
}

bool anyComplete() {
  const Hub& h = hub();
  return std::any_of(h.incoming.begin(), h.incoming.end(), [](const auto& e) { return e.second.complete; });
}

// Keeps a connection whose reply is still due, without holding the sender, until the reply
// arrives, the target lets go, or `deadline` passes.
void linger(UniqueFd fd, int64_t deadline) {
  if (!hasEventLoop()) return;
  Hub& h = hub();
  const uint64_t seq = h.nextSeq++;
  Lingering& l = h.lingering[seq];
  auto* n = new QSocketNotifier(fd.get(), QSocketNotifier::Read);
  QObject::connect(n, &QSocketNotifier::activated, [seq] { hub().lingering.erase(seq); });
  l.notifier.reset(n);
  l.fd = std::move(fd);
  QTimer::singleShot(static_cast<int>(std::clamp<int64_t>(deadline - monotonicMs(), 0, INT_MAX)), n, [seq] { hub().lingering.erase(seq); });
}

// Hands every complete request to its window's handler, oldest first. Handlers may send
// messages themselves; the nested waits then hand on what arrives meanwhile.
void dispatchReady() {
  for (;;) {
    Hub& h = hub();
    auto it = std::find_if(h.incoming.begin(), h.incoming.end(), [](const auto& e) { return e.second.complete; });
    if (it == h.incoming.end()) return;
    Incoming in = std::move(it->second);
    h.incoming.erase(it);
    auto ep = h.endpoints.find(in.endpoint);
    if (ep == h.endpoints.end()) continue;
    // A copy, so that a handler may close its own window.
    const std::shared_ptr<MessageHandler> handler = ep->second.handler;
    const WindowMessage m = decodeRequestFrame(QByteArrayView(in.received.constData(), in.frameSize));
    in.received = QByteArray();
    int64_t result = defaultResult(m.kind);
    if (handler && *handler) {
      try {
        result = (*handler)(m);
      } catch (...) {
        result = defaultResult(m.kind);
      }
    }
    writeReply(in.fd.get(), result);
  }
}

void onListenActivated(WindowHandle handle) {
  acceptOne(handle);
  dispatchReady();
}

void onIncomingActivated(uint64_t seq) {
  readIncoming(seq);
  dispatchReady();
}

void closeAllEndpoints() {
  Hub& h = hub();
  std::vector<WindowHandle> open;
  for (const auto& [handle, ep] : h.endpoints) open.push_back(handle);
  for (WindowHandle handle : open) closeWindowEndpoint(handle);
  h.incoming.clear();
  h.lingering.clear();
  delete h.deadlineTimer;
  h.deadlineTimer = nullptr;
  h.cleanupRegistered = false;
}

// --- sending -------------------------------------------------------------------------------

// Waits until `fd` is ready for `events` or `wakeAt` passes. Meanwhile requests that reach this
// process's own endpoints are read and handled, as a window keeps receiving sent messages
// while its own send waits. True when `fd` became ready (its own work comes first).
bool waitServing(int fd, short events, int64_t wakeAt) {
  // Requests that were already whole when this wait began are handled now, not after it.
  if (anyComplete()) dispatchReady();
  Hub& h = hub();
  enum class Who { Target, Listener, Connection };
  std::vector<pollfd> fds;
  std::vector<std::pair<Who, uint64_t>> who;
  fds.reserve(1 + h.endpoints.size() + h.incoming.size());
  fds.push_back({fd, events, 0});
  who.push_back({Who::Target, 0});
  int64_t now = monotonicMs();
  int64_t wake = wakeAt;
  for (const auto& [handle, ep] : h.endpoints) {
    if (ep.pausedUntil > now) {
      wake = std::min(wake, ep.pausedUntil);
      continue;
    }
    fds.push_back({ep.listenFd.get(), POLLIN, 0});
    who.push_back({Who::Listener, static_cast<uint64_t>(static_cast<uint32_t>(handle))});
  }
  for (const auto& [seq, in] : h.incoming) {
    if (in.complete) continue;
    fds.push_back({in.fd.get(), POLLIN, 0});
    who.push_back({Who::Connection, seq});
    wake = std::min(wake, in.deadline);
  }
  const int timeout = static_cast<int>(std::clamp<int64_t>(wake - now, 0, INT_MAX));
  const int r = ::poll(fds.data(), fds.size(), timeout);
  if (r < 0) return false;  // EINTR: the caller looks at its deadline and comes back
  if (fds[0].revents) return true;
  bool accepted = false;
  for (size_t i = 1; i < fds.size(); ++i) {
    if (!fds[i].revents) continue;
    if (who[i].first == Who::Listener) {
      acceptOne(static_cast<WindowHandle>(static_cast<uint32_t>(who[i].second)));
      accepted = true;
    } else {
      readIncoming(who[i].second);
    }
  }
  expireIncoming(monotonicMs());
  dispatchReady();
  if (accepted) scheduleDeadlines();
  return false;
}

// An endpoint file whose listener is gone and whose process no longer exists is left over;
// anybody may remove it.
void removeIfStale(const QByteArray& path, WindowHandle handle) {
  const pid_t pid = handle / 256;
  if (pid <= 0 || pid == processIds().pid) return;
  if (::kill(pid, 0) == 0 || errno != ESRCH) return;
  ::unlink(path.constData());
}

QByteArray endpointPath(WindowHandle target) {
  return runtimeObjectPath(RuntimeSubfolder::Windows, QByteArray::number(target));
}

// Connects to `target`, writes `frame` and, when `awaitReply`, reads the reply frame; all
// within `timeoutMs`. Nothing on any failure. With `holdMs` of 0 or more the caller is held at
// most that long; a reply still due then is left to arrive in the background.
std::optional<int64_t> transfer(WindowHandle target, const QByteArray& frame, bool awaitReply, int timeoutMs, int holdMs = -1) {
  if (target <= 0) return std::nullopt;
  const QByteArray path = endpointPath(target);
  sockaddr_un addr{};
  if (!fillAddress(addr, path)) return std::nullopt;
  const int64_t start = monotonicMs();
  const int64_t limit = start + (timeoutMs < 0 ? g_sendTimeoutMs : timeoutMs);
  const int64_t deadline = holdMs >= 0 ? std::min(limit, start + holdMs) : limit;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return std::nullopt;

  for (;;) {
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
    const int e = errno;
    if (e == EINTR) continue;
    if (e == EISCONN) break;
    if (e == EAGAIN) {
      // The target's queue of connections is full: it is busy; try again shortly.
      constexpr int kRetryMs = 5;
      if (monotonicMs() >= deadline) return std::nullopt;
      waitServing(-1, 0, std::min(deadline, monotonicMs() + kRetryMs));
      continue;
    }
    if (e == ECONNREFUSED) removeIfStale(path, target);
    return std::nullopt;
  }

  qsizetype written = 0;
  while (written < frame.size()) {
    const ssize_t n = ::send(fd.get(), frame.constData() + written, frame.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      written += n;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::nullopt;
    if (monotonicMs() >= deadline) return std::nullopt;
    waitServing(fd.get(), POLLOUT, deadline);
  }
  if (!awaitReply) return 0;

  char reply[kReplyFrameSize];
  qsizetype got = 0;
  bool readable = false;  // the reply cannot be there yet: wait before the first read
  while (got < kReplyFrameSize) {
    if (!readable) {
      if (monotonicMs() >= deadline) {
        if (deadline < limit) linger(std::move(fd), limit);
        return std::nullopt;
      }
      readable = waitServing(fd.get(), POLLIN, deadline);
      continue;
    }
    const ssize_t n = ::recv(fd.get(), reply + got, kReplyFrameSize - got, MSG_DONTWAIT);
    if (n > 0) {
      got += n;
      continue;
    }
    if (n == 0) return std::nullopt;  // dropped by the receiver
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::nullopt;
    readable = false;
  }
  return decodeReplyFrame(QByteArrayView(reply, kReplyFrameSize));
}

// Whether a listener answers at `path` (a live endpoint, perhaps of another process).
bool endpointAlive(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return false;
  sockaddr_un addr{};
  if (!fillAddress(addr, path)) return false;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  int r;
  do {
    r = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (r != 0 && errno == EINTR);
  return r == 0 || errno == EAGAIN || errno == EISCONN;
}

bool parseHandle(const char* name, WindowHandle* out) {
  if (name[0] < '1' || name[0] > '9') return false;
  int64_t v = 0;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    if (v > INT32_MAX) return false;
  }
  *out = static_cast<WindowHandle>(v);
  return true;
}

}  // namespace

WindowHandle openWindowEndpoint(MessageHandler handler, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return WindowHandle{0};
  };
  Hub& h = hub();
  forgetRuntimeFolder();  // a window opens rarely: check every subfolder again
  const RuntimeFolder folder = openRuntimeFolder();
  if (!folder.ok()) return fail(folder.error);
  const pid_t pid = processIds().pid;
  if (pid > (INT32_MAX - 255) / 256) return fail(QStringLiteral("The process id %1 is too large for a window handle.").arg(pid));
  for (int tries = 0; tries < 255; ++tries) {
    const int k = h.nextK;
    h.nextK = h.nextK % 255 + 1;
    const WindowHandle handle = pid * 256 + k;
    if (h.endpoints.count(handle)) continue;
    const QByteArray name = QByteArray::number(handle);
    const QByteArray finalPath = folder.path + "/wnd/" + name;
    // Made under a name no reader takes for an endpoint, then renamed into place whole, so
    // that nobody connects to it (and takes it for stale) before it listens.
    const QByteArray newPath = folder.path + "/wnd/." + name + ".new";
    sockaddr_un addr{};
    if (!fillAddress(addr, finalPath) || !fillAddress(addr, newPath))
      return fail(QStringLiteral("The runtime folder path %1 is too long for a socket.").arg(QFile::decodeName(folder.path)));
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return fail(QStringLiteral("No socket for a window endpoint: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    ::unlink(newPath.constData());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(newPath.constData(), 0600) != 0 ||
        ::listen(fd.get(), SOMAXCONN) != 0) {
      const QString why = QString::fromLocal8Bit(std::strerror(errno));
      ::unlink(newPath.constData());
      return fail(QStringLiteral("The window endpoint %1 cannot be set up: %2").arg(QFile::decodeName(finalPath), why));
    }
    if (endpointAlive(finalPath)) {
      ::unlink(newPath.constData());
      continue;
    }
    // Replaces a file left by a dead process in one step.
    if (::rename(newPath.constData(), finalPath.constData()) != 0) {
      const QString why = QString::fromLocal8Bit(std::strerror(errno));
      ::unlink(newPath.constData());
      return fail(QStringLiteral("The window endpoint %1 cannot be set up: %2").arg(QFile::decodeName(finalPath), why));
    }
    Endpoint& ep = h.endpoints[handle];
    ep.handle = handle;
    ep.path = finalPath;
    struct stat st {};
    if (::lstat(finalPath.constData(), &st) == 0) ep.fileIno = st.st_ino;
    ep.handler = std::make_shared<MessageHandler>(std::move(handler));
    if (hasEventLoop()) {
      auto* n = new QSocketNotifier(fd.get(), QSocketNotifier::Read);
      QObject::connect(n, &QSocketNotifier::activated, [handle] { onListenActivated(handle); });
      ep.notifier.reset(n);
      if (!h.cleanupRegistered) {
        qAddPostRoutine(closeAllEndpoints);
        h.cleanupRegistered = true;
      }
    }
    ep.listenFd = std::move(fd);
    return handle;
  }
  return fail(QStringLiteral("Every window number of this process is in use."));
}

void closeWindowEndpoint(WindowHandle handle) {
  Hub& h = hub();
  auto it = h.endpoints.find(handle);
  if (it == h.endpoints.end()) return;
  for (auto in = h.incoming.begin(); in != h.incoming.end();) {
    if (in->second.endpoint == handle)
      in = h.incoming.erase(in);
    else
      ++in;
  }
  Endpoint ep = std::move(it->second);
  h.endpoints.erase(it);
  ep.notifier.reset();
  ep.listenFd.reset();
  // Only the file this endpoint made: never one that has replaced it since.
  struct stat st {};
  if (::lstat(ep.path.constData(), &st) == 0 && st.st_ino == ep.fileIno) ::unlink(ep.path.constData());
}

void setWindowHandler(WindowHandle handle, MessageHandler handler) {
  Hub& h = hub();
  auto it = h.endpoints.find(handle);
  if (it != h.endpoints.end()) it->second.handler = std::make_shared<MessageHandler>(std::move(handler));
}

bool isOwnWindow(WindowHandle handle) { return hub().endpoints.count(handle) != 0; }

std::optional<int64_t> sendWindowMessage(WindowHandle target, const WindowMessage& m, int timeoutMs) {
  return transfer(target, encodeRequestFrame(m), true, timeoutMs);
}

bool postWindowMessage(WindowHandle target, const WindowMessage& m) {
  return transfer(target, encodeRequestFrame(m), false, -1).has_value();
}

int broadcastRegisteredMessage(WindowHandle sender, const QString& name, int32_t wParam) {
  const RuntimeFolder folder = openRuntimeFolder();
  if (!folder.ok()) return 0;
  std::vector<WindowHandle> targets;
  if (DIR* dir = ::opendir((folder.path + "/wnd").constData())) {
    while (dirent* e = ::readdir(dir)) {
      WindowHandle h = 0;
      if (parseHandle(e->d_name, &h) && h != sender) targets.push_back(h);
    }
    ::closedir(dir);
  }
  std::sort(targets.begin(), targets.end());
  const QByteArray frame = encodeRequestFrame(registeredMessage(name, wParam));
  int reached = 0;
  for (WindowHandle target : targets)
    if (transfer(target, frame, false, -1)) ++reached;
  return reached;
}

std::optional<int64_t> sendCopyData(WindowHandle target, WindowHandle sender, uint32_t dwData, const QByteArray& bytes, int timeoutMs) {
  return sendWindowMessage(target, copyDataMessage(sender, dwData, bytes), timeoutMs);
}

std::optional<int64_t> sendCopyDataHolding(WindowHandle target, WindowHandle sender, uint32_t dwData, const QByteArray& bytes, int holdMs) {
  return transfer(target, encodeRequestFrame(copyDataMessage(sender, dwData, bytes)), true, -1, std::max(holdMs, 0));
}

int lingeringSends() { return static_cast<int>(hub().lingering.size()); }

void setMessageLimits(int sendTimeoutMs, int frameTimeLimitMs) {
  g_sendTimeoutMs = sendTimeoutMs > 0 ? sendTimeoutMs : kSendTimeoutMs;
  g_frameTimeLimitMs = frameTimeLimitMs > 0 ? frameTimeLimitMs : kFrameTimeLimitMs;
}

WindowEndpoint::WindowEndpoint(MessageHandler handler) { handle_ = openWindowEndpoint(std::move(handler), &error_); }

WindowEndpoint::~WindowEndpoint() { close(); }

void WindowEndpoint::setHandler(MessageHandler handler) { setWindowHandler(handle_, std::move(handler)); }

void WindowEndpoint::close() {
  if (handle_ != 0) closeWindowEndpoint(handle_);
  handle_ = 0;
}

}  // namespace platform
