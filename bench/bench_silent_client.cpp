// How long one request whose response goes to a client that never answers holds the window's
// thread: the longest gap between the ticks of a 5 ms timer (the playback's pacing timer runs
// at that rate) while the request is handled, with the response held as long as the send limit
// (the plain synchronous send) and with the holding send the viewer uses.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/message_frame.h"
#include "platform/window_endpoint.h"

namespace {

qint64 longestStall(bool holding) {
  const int32_t silentHandle = 1;
  const QString wnd = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + QStringLiteral("/sakura/wnd/");
  platform::WindowEndpoint viewer([&](const platform::WindowMessage& m) -> int64_t {
    if (holding)
      platform::sendCopyDataHolding(silentHandle, 0, 9801, "SSTP/1.4 200 OK\r\n\r\n", 100);
    else
      platform::sendCopyData(silentHandle, 0, 9801, "SSTP/1.4 200 OK\r\n\r\n");
    return 1;
  });
  // Made after the viewer, whose endpoint made the folder.
  const QByteArray silentPath = QFile::encodeName(wnd + QString::number(silentHandle));
  ::unlink(silentPath.constData());
  const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, silentPath.constData(), silentPath.size());
  ::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(silent, 8);

  const QByteArray viewerPath = QFile::encodeName(wnd + QString::number(viewer.handle()));
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un vaddr{};
  vaddr.sun_family = AF_UNIX;
  std::memcpy(vaddr.sun_path, viewerPath.constData(), viewerPath.size());
  ::connect(client, reinterpret_cast<sockaddr*>(&vaddr), sizeof vaddr);
  const QByteArray frame = platform::encodeRequestFrame(platform::copyDataMessage(0, 9801, "EXECUTE SSTP/1.4\r\nHWnd: 1\r\n\r\n"));
  ::send(client, frame.constData(), frame.size(), 0);

  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  tick.start(5);
  QTimer::singleShot(6000, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  ::close(client);
  ::close(silent);
  ::unlink(silentPath.constData());
  return longest;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QCoreApplication app(argc, argv);
  const qint64 plain = longestStall(false);
  const qint64 holding = longestStall(true);
  std::printf("silent client: longest stall of a 5 ms timer per request: %lld ms with a plain send, %lld ms with the holding send\n",
              static_cast<long long>(plain), static_cast<long long>(holding));
  return 0;
}
