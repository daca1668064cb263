/*
 * Probes whether a window server answers by connecting to its Unix socket before Qt starts: the X
 * server by the DISPLAY number, Wayland by WAYLAND_DISPLAY under XDG_RUNTIME_DIR. missingDisplay
 * and chooseWindowPlatform build on these probes and respect a QT_QPA_PLATFORM the user set;
 * standardInputSource sorts what descriptor 0 refers to.
 */
#include "display.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// A successful connect proves a server listens; the socket is closed at once and nothing is sent.
bool connects(const sockaddr_un& addr, socklen_t len) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool xServerReachable() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  QString d = QString::fromLocal8Bit(display);
  if (d.startsWith(QLatin1String("unix:"))) d = d.mid(4);
  if (!d.startsWith(QLatin1Char(':'))) return !d.isEmpty();  // a remote display: trust it
  bool ok = false;
  // The screen number after a dot is ignored: ":1.0" gives 1 and the path /tmp/.X11-unix/X1.
  const int n = d.mid(1).section(QLatin1Char('.'), 0, 0).toInt(&ok);
  if (!ok || n < 0) return false;
  const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(n);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The abstract socket first (what Xorg and Xwayland listen on), then the file.
  addr.sun_path[0] = '\0';
  std::memcpy(addr.sun_path + 1, path.constData(), path.size());
  // The length counts only the leading NUL and the path bytes, because every byte of an abstract
  // name is significant; passing the full structure size would name a different socket padded with
  // NULs.
  if (connects(addr, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size()))) return true;
  std::memset(addr.sun_path, 0, sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.constData(), path.size());
  return connects(addr, sizeof addr);
}

namespace {

bool waylandReachable() {
  const QByteArray name = qgetenv("WAYLAND_DISPLAY");
  if (name.isEmpty()) return false;
  QByteArray path = name;
  if (!name.startsWith('/')) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    path = runtime + '/' + name;
  }
  sockaddr_un addr{};
  // A path that fills sun_path would leave no terminating NUL, so it counts as unreachable.
  if (static_cast<size_t>(path.size()) >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.constData(), path.size());
  return connects(addr, sizeof addr);
}

}  // namespace

QString missingDisplay() {
  const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
  // An empty choice leaves Qt to pick, so both kinds are probed; a choice such as "offscreen"
  // needs neither and yields "".
  const bool x = chosen.isEmpty() || chosen.contains("xcb");
  const bool wayland = chosen.isEmpty() || chosen.contains("wayland");
  if (!x && !wayland) return {};
  if (x && xServerReachable()) return {};
  if (wayland && waylandReachable()) return {};
  const QString display = qEnvironmentVariable("DISPLAY");
  const QString waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
  QStringList refused;
  if (x && !display.isEmpty()) refused << QStringLiteral("DISPLAY=") + display;
  if (wayland && !waylandDisplay.isEmpty()) refused << QStringLiteral("WAYLAND_DISPLAY=") + waylandDisplay;
  // For example, DISPLAY=:0 with no server and no Wayland name gives "no display answers at
  // DISPLAY=:0".
  if (!refused.isEmpty()) return QStringLiteral("no display answers at ") + refused.join(QStringLiteral(" or "));
  if (chosen.isEmpty()) return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
  return x ? QStringLiteral("DISPLAY is not set") : QStringLiteral("WAYLAND_DISPLAY is not set");
}

QString chooseWindowPlatform(const QString& programName) {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  // A user's choice stands, and without WAYLAND_DISPLAY the session is not Wayland, so Qt's
  // default is left alone.
  if (chosen && *chosen) return {};
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!wayland || !*wayland) return {};
  if (xServerReachable()) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return QStringLiteral("xcb");
  }
  std::fprintf(stderr, "%s: no X server on this Wayland session; the window cannot place itself, stay on top or be moved by its own bar\n",
               qPrintable(programName));
  return {};
}

InputSource standardInputSource() {
  if (::isatty(STDIN_FILENO)) return InputSource::Terminal;
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) return InputSource::Nothing;
  // Character devices other than a terminal, directories and the like count as nothing to read.
  if (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode)) return InputSource::Data;
  return InputSource::Nothing;
}

}  // namespace platform
