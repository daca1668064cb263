#include "platform/window_endpoint.h"

#include "platform/runtime_folder.h"
#include "platform_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::WindowEndpoint;
using platform::WindowHandle;
using platform::WindowMessage;
using platform_testing::Peer;
using platform_testing::RuntimeDir;
using platform_testing::exists;
using platform_testing::le32;
using platform_testing::spinUntil;

namespace {

QString endpointFile(const RuntimeDir& dir, WindowHandle h) { return dir.sakura() + QStringLiteral("/wnd/") + QString::number(h); }

sockaddr_un addressOf(const QString& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const QByteArray p = QFile::encodeName(path);
  std::memcpy(addr.sun_path, p.constData(), std::min<size_t>(p.size(), sizeof addr.sun_path - 1));
  return addr;
}

// A socket file nobody listens on any more, as a killed program leaves it.
void makeStaleSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un addr = addressOf(path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  ::close(fd);
}

// A plain blocking connection to an endpoint, as a careless or hostile client makes it.
int rawConnect(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un addr = addressOf(path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

enum class Outcome { ClosedUnanswered, Answered, StillOpen };

// What the endpoint does with the connection within `waitMs`: closes it without a byte
// (end of stream, or a reset because it left our bytes unread), answers, or nothing yet.
Outcome outcomeOf(int fd, int waitMs) {
  timeval tv{waitMs / 1000, (waitMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[64];
  const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  if (n > 0) return Outcome::Answered;
  if (n == 0 || errno == ECONNRESET) return Outcome::ClosedUnanswered;
  return Outcome::StillOpen;
}

QByteArray header(uint32_t kind, uint32_t length) { return "SKWM" + le32(kind) + le32(0) + le32(1) + le32(0) + le32(9801) + le32(length); }

}  // namespace

TEST(WindowEndpoint, HandleNumberingFileAndRemoval) {
  RuntimeDir dir;
  WindowEndpoint a;
  WindowEndpoint b;
  ASSERT_TRUE(a.isOpen()) << a.error().toStdString();
  ASSERT_TRUE(b.isOpen()) << b.error().toStdString();
  EXPECT_EQ(a.handle() / 256, ::getpid());
  EXPECT_GE(a.handle() % 256, 1);
  EXPECT_EQ(b.handle() % 256, a.handle() % 256 % 255 + 1);  // k counts on
  EXPECT_TRUE(platform::isOwnWindow(a.handle()));

  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(endpointFile(dir, a.handle())).constData(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  const WindowHandle gone = a.handle();
  a.close();
  EXPECT_FALSE(exists(endpointFile(dir, gone)));
  EXPECT_FALSE(platform::isOwnWindow(gone));
  EXPECT_TRUE(exists(endpointFile(dir, b.handle())));
  WindowHandle scoped = 0;
  {
    WindowEndpoint c;
    scoped = c.handle();
    EXPECT_TRUE(exists(endpointFile(dir, scoped)));
  }
  EXPECT_FALSE(exists(endpointFile(dir, scoped)));
  // Nothing but live endpoints is left in the folder.
  EXPECT_EQ(QDir(dir.sakura() + QStringLiteral("/wnd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{QString::number(b.handle())});
}

TEST(WindowEndpoint, OwnEndpointIsServedWhileSendingAndPostsLater) {
  RuntimeDir dir;
  std::vector<WindowMessage> got;
  WindowEndpoint e([&](const WindowMessage& m) -> int64_t {
    got.push_back(m);
    return m.kind == platform::MessageKind::CopyData ? 1000 + m.payload.size() : m.wParam;
  });
  ASSERT_TRUE(e.isOpen());
  EXPECT_EQ(platform::sendCopyData(e.handle(), e.handle(), 9801, "hello"), 1005);
  EXPECT_EQ(platform::sendWindowMessage(e.handle(), platform::plainMessage(5, 6, 7)), 6);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].wParam, e.handle());
  EXPECT_EQ(got[0].dwData, 9801u);
  EXPECT_EQ(got[0].payload, QByteArray("hello"));
  EXPECT_EQ(got[1].kind, platform::MessageKind::Plain);
  EXPECT_EQ(got[1].msg, 5);
  EXPECT_EQ(got[1].lParam, 7);

  ASSERT_TRUE(platform::postWindowMessage(e.handle(), platform::registeredMessage(QStringLiteral("Sakura"), 1024)));
  EXPECT_EQ(got.size(), 2u);  // a post waits for the event loop
  ASSERT_TRUE(spinUntil([&] { return got.size() == 3; }));
  EXPECT_EQ(platform::registeredName(got[2]), QStringLiteral("Sakura"));
  EXPECT_EQ(got[2].wParam, 1024);

  // The largest payload there is, far more than a socket buffer holds.
  QByteArray big(platform::kMaxMessagePayload, 'x');
  big[0] = 'A';
  big[big.size() - 1] = 'Z';
  EXPECT_EQ(platform::sendCopyData(e.handle(), e.handle(), 9801, big), 1000 + big.size());
  EXPECT_EQ(got.back().payload, big);

  WindowEndpoint silent;  // no handler: copy data answers 1, anything else 0
  EXPECT_EQ(platform::sendCopyData(silent.handle(), e.handle(), 9801, "x"), 1);
  EXPECT_EQ(platform::sendWindowMessage(silent.handle(), platform::plainMessage(1, 2, 3)), 0);
  EXPECT_EQ(platform::sendCopyData(silent.handle(), e.handle(), 9801, {}), 1);
}

TEST(WindowEndpoint, NestedSendsBetweenTwoProcesses) {
  RuntimeDir dir;
  Peer peer({QStringLiteral("serve"), QStringLiteral("--nested"), QStringLiteral("2")});
  const auto handles = peer.handles();
  ASSERT_EQ(handles.size(), 1u);
  const WindowHandle b = handles[0];

  std::vector<QByteArray> got;
  WindowEndpoint a;
  a.setHandler([&](const WindowMessage& m) -> int64_t {
    if (m.kind == platform::MessageKind::CopyData) {
      EXPECT_EQ(m.wParam, b);
      EXPECT_EQ(m.dwData, 9801u);
      got.push_back(m.payload);
      return 50 + static_cast<int64_t>(got.size());
    }
    // Called while the peer waits in its own send to us: the peer must serve this one.
    got.push_back("plain " + QByteArray::number(m.msg));
    const auto inner = platform::sendWindowMessage(b, platform::plainMessage(99, 1, 2));
    return 10 + inner.value_or(-100);
  });
  ASSERT_TRUE(a.isOpen());

  QByteArray request(1024, 'r');
  request.replace(0, 6, "hello ");
  EXPECT_EQ(platform::sendCopyData(b, a.handle(), 9801, request), 1024);
  // Both nested messages arrived while the send waited, in the order they were sent.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "nested-1:" + request.left(40));
  EXPECT_EQ(got[1], "nested-2:" + request.left(40));
  EXPECT_EQ(peer.nextLine(), "copy " + QByteArray::number(b) + ' ' + QByteArray::number(a.handle()) + " 9801 1024 " + request.left(40));
  EXPECT_EQ(peer.nextLine(), "nested-result 1 51");
  EXPECT_EQ(peer.nextLine(), "nested-result 2 52");

  // Three deep: we send to the peer, it sends to us, we send to it again.
  EXPECT_EQ(platform::sendWindowMessage(b, platform::plainMessage(1234, a.handle(), 1)), a.handle() + 1);
  EXPECT_EQ(got.back(), QByteArray("plain 4321"));
  EXPECT_EQ(peer.nextLine(), "plain " + QByteArray::number(b) + " 1234 " + QByteArray::number(a.handle()) + " 1");
  EXPECT_EQ(peer.nextLine(), "plain " + QByteArray::number(b) + " 99 1 2");
  EXPECT_EQ(peer.nextLine(), "inner-result 13");

  peer.stop();  // a program that ends orderly takes its endpoint file with it
  EXPECT_FALSE(exists(endpointFile(dir, b)));
}

TEST(WindowEndpoint, BroadcastReachesEveryEndpointButTheSender) {
  RuntimeDir dir;
  Peer twoWindows({QStringLiteral("serve"), QStringLiteral("--count"), QStringLiteral("2")});
  Peer oneWindow({QStringLiteral("serve")});
  const auto h1 = twoWindows.handles();
  const auto h2 = oneWindow.handles();
  ASSERT_EQ(h1.size(), 2u);
  ASSERT_EQ(h2.size(), 1u);
  std::vector<WindowMessage> toSender, toOther;
  WindowEndpoint sender([&](const WindowMessage& m) -> int64_t {
    toSender.push_back(m);
    return 0;
  });
  WindowEndpoint other([&](const WindowMessage& m) -> int64_t {
    toOther.push_back(m);
    return 0;
  });
  const QString stale = endpointFile(dir, platform_testing::deadProcessId() * 256 + 3);
  makeStaleSocket(stale);
  Peer killed({QStringLiteral("serve")});
  const auto hk = killed.handles();
  ASSERT_EQ(hk.size(), 1u);
  killed.kill();
  ASSERT_TRUE(exists(endpointFile(dir, hk[0])));

  EXPECT_EQ(platform::broadcastRegisteredMessage(sender.handle(), QStringLiteral("Sakura"), 1024), 4);

  std::set<QByteArray> lines = {twoWindows.nextLine(), twoWindows.nextLine()};
  EXPECT_EQ(lines, (std::set<QByteArray>{"registered " + QByteArray::number(h1[0]) + " Sakura 1024",
                                         "registered " + QByteArray::number(h1[1]) + " Sakura 1024"}));
  EXPECT_EQ(oneWindow.nextLine(), "registered " + QByteArray::number(h2[0]) + " Sakura 1024");
  ASSERT_TRUE(spinUntil([&] { return !toOther.empty(); }));
  EXPECT_EQ(platform::registeredName(toOther[0]), QStringLiteral("Sakura"));
  EXPECT_EQ(toOther[0].wParam, 1024);
  // One more message through the same queue proves the sender's turn would have come by now.
  EXPECT_EQ(platform::sendWindowMessage(sender.handle(), platform::plainMessage(1, 0, 0)), 0);
  ASSERT_EQ(toSender.size(), 1u);
  EXPECT_EQ(toSender[0].kind, platform::MessageKind::Plain);
  // The files of dead programs were skipped and cleared away.
  EXPECT_FALSE(exists(stale));
  EXPECT_FALSE(exists(endpointFile(dir, hk[0])));
}

TEST(WindowEndpoint, StaleFilesAreReplacedAndNeverAnswer) {
  RuntimeDir dir;
  ASSERT_TRUE(platform::openRuntimeFolder().ok());
  // Files left by an earlier program that had this process id: every window number is taken.
  for (int k = 1; k <= 255; ++k) makeStaleSocket(endpointFile(dir, ::getpid() * 256 + k));
  WindowEndpoint e([](const WindowMessage&) -> int64_t { return 99; });
  ASSERT_TRUE(e.isOpen()) << e.error().toStdString();
  EXPECT_EQ(platform::sendWindowMessage(e.handle(), platform::plainMessage(1, 0, 0)), 99);

  const WindowHandle staleOwn = ::getpid() * 256 + (e.handle() % 256 % 255 + 1);
  EXPECT_FALSE(platform::sendWindowMessage(staleOwn, platform::plainMessage(1, 0, 0), 500).has_value());
  EXPECT_TRUE(exists(endpointFile(dir, staleOwn)));  // a process that is alive cleans up its own
}

TEST(WindowEndpoint, SendFailsWithoutATargetThatAnswersInTime) {
  RuntimeDir dir;
  Peer slow({QStringLiteral("serve"), QStringLiteral("--sleep-ms"), QStringLiteral("1500")});
  const auto handles = slow.handles();
  ASSERT_EQ(handles.size(), 1u);
  const pid_t dead = platform_testing::deadProcessId();
  makeStaleSocket(endpointFile(dir, dead * 256 + 1));
  struct Case {
    const char* what;
    WindowHandle target;
  };
  const std::vector<Case> cases = {
      {"no window", 0},
      {"negative handle", -5},
      {"no such endpoint", dead * 256 + 2},
      {"connection refused", dead * 256 + 1},
      {"no answer within the limit", handles[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(platform::sendWindowMessage(c.target, platform::plainMessage(1, 0, 0), 300).has_value());
  }
  EXPECT_FALSE(platform::postWindowMessage(dead * 256 + 2, platform::plainMessage(1, 0, 0)));
  // The slow window got the message, answered a sender that had gone, and lives on.
  EXPECT_EQ(slow.nextLine(), "plain " + QByteArray::number(handles[0]) + " 1 0 0");
  EXPECT_EQ(platform::sendWindowMessage(handles[0], platform::plainMessage(2, 3, 4)), 7);
}

TEST(WindowEndpoint, MalformedFramesAreDroppedAndServingGoesOn) {
  RuntimeDir dir;
  Peer peer({QStringLiteral("serve")});
  const auto handles = peer.handles();
  ASSERT_EQ(handles.size(), 1u);
  const WindowHandle h = handles[0];
  QByteArray noise(5000, '\0');
  QRandomGenerator rng(42);
  for (char& c : noise) c = static_cast<char>(rng.bounded(256));
  noise[0] = 'X';
  struct Case {
    const char* what;
    QByteArray bytes;
    bool endWriting;  // shut our side after the bytes
    int waitMs;       // for the endpoint's verdict; below 2000 means "at once"
  };
  const std::vector<Case> cases = {
      {"text of another protocol", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", false, 1000},
      {"random bytes", noise, false, 1000},
      {"a reply frame", "SKWR\1\0\0\0\0\0\0\0", false, 1000},
      {"unknown kind", header(9, 0), false, 1000},
      {"length field above the limit", header(1, platform::kMaxMessagePayload + 1), false, 1000},
      {"length field of 4 GiB", header(1, 0xFFFFFFFFu), false, 1000},
      {"cut short, then closed", header(1, 10) + "abc", true, 1000},
      {"header cut short, then closed", header(1, 10).left(17), true, 1000},
      {"cut short, then silent", header(1, 10) + "abc", false, 5000},
  };
  int served = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = rawConnect(endpointFile(dir, h));
    ASSERT_GE(fd, 0);
    ::send(fd, c.bytes.constData(), c.bytes.size(), MSG_NOSIGNAL);
    if (c.endWriting) ::shutdown(fd, SHUT_WR);
    // Meanwhile the endpoint serves others (a send that has to wait for the stalled
    // connection's 2000 ms would fail here).
    EXPECT_EQ(platform::sendWindowMessage(h, platform::plainMessage(1, 2, 3), 1000), 5);
    ++served;
    EXPECT_EQ(outcomeOf(fd, c.waitMs), Outcome::ClosedUnanswered);
    ::close(fd);
    EXPECT_EQ(platform::sendWindowMessage(h, platform::plainMessage(1, 2, 3)), 5);
    ++served;
  }
  // The handler saw the good messages only.
  for (int i = 0; i < served; ++i) EXPECT_EQ(peer.nextLine(), "plain " + QByteArray::number(h) + " 1 2 3");
  EXPECT_TRUE(peer.running());
}

TEST(WindowEndpoint, ConnectionsOfAnotherUserAreClosedUnanswered) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  RuntimeDir dir;
  int calls = 0;
  WindowEndpoint e([&](const WindowMessage&) -> int64_t {
    ++calls;
    return 1;
  });
  ASSERT_TRUE(e.isOpen());
  const QString socketPath = endpointFile(dir, e.handle());
  // The private folders keep other users out long before the endpoint sees them. Open the
  // way to the socket for this test only, so that the peer check itself is what refuses.
  const QStringList folders = {dir.base(), dir.sakura(), dir.sakura() + QStringLiteral("/wnd")};
  for (const QString& f : folders) ::chmod(QFile::encodeName(f).constData(), 0711);
  ::chmod(QFile::encodeName(socketPath).constData(), 0666);
  const sockaddr_un addr = addressOf(socketPath);
  const QByteArray frame = platform::encodeRequestFrame(platform::copyDataMessage(1, 9801, "from another user"));

  const pid_t child = ::fork();
  if (child == 0) {
    // Only plain system calls between fork and _exit.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) ::_exit(11);
    ::send(fd, frame.constData(), frame.size(), MSG_NOSIGNAL);
    timeval tv{1, 500000};  // well below the 2000 ms a half frame would get
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    ::_exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : n > 0 ? 1 : 2);
  }
  int status = -1;
  const bool ended = spinUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
  for (const QString& f : folders) ::chmod(QFile::encodeName(f).constData(), 0700);
  ::chmod(QFile::encodeName(socketPath).constData(), 0600);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10/11: the test could not act as the other user; 1: answered; 2: left open";
  EXPECT_EQ(calls, 0);
  // The same user still gets through.
  EXPECT_EQ(platform::sendCopyData(e.handle(), e.handle(), 9801, "me"), 1);
  EXPECT_EQ(calls, 1);
}

// A target that takes the connection and the frame but never replies holds a holding send only
// as long as asked; its connection then waits in the background until the usual limit.
TEST(WindowEndpoint, HoldingSendLeavesASilentTargetToTheBackground) {
  RuntimeDir dir;
  Peer slow({QStringLiteral("serve"), QStringLiteral("--sleep-ms"), QStringLiteral("800")});
  const auto handles = slow.handles();
  ASSERT_EQ(handles.size(), 1u);
  WindowEndpoint own;
  EXPECT_FALSE(platform::sendCopyDataHolding(handles[0], own.handle(), 9801, "late", 50).has_value());
  EXPECT_EQ(platform::lingeringSends(), 1);
  // The slow window got it all the same, and its late reply ends the background wait.
  EXPECT_EQ(slow.nextLine().left(5), "copy ");
  EXPECT_TRUE(spinUntil([] { return platform::lingeringSends() == 0; }, 5000));
  // One that answers in time gives its result as a plain send does.
  Peer quick({QStringLiteral("serve")});
  const auto quickHandles = quick.handles();
  ASSERT_EQ(quickHandles.size(), 1u);
  EXPECT_EQ(platform::sendCopyDataHolding(quickHandles[0], own.handle(), 9801, "xyz", 2000), 3);
  EXPECT_EQ(platform::lingeringSends(), 0);
}

// Two requests become whole in one moment while the window waits in a send of its own; the first
// of them sends as well, to a window that answers only once the second has been handled: the
// second must not wait for that send to give up.
TEST(WindowEndpoint, RequestsWholeWhenANestedWaitBeginsAreHandledAtOnce) {
  RuntimeDir dir;
  const QByteArray first = platform::encodeRequestFrame(platform::plainMessage(1, 0, 0));
  const QByteArray second = platform::encodeRequestFrame(platform::plainMessage(2, 0, 0));
  const QByteArray third = platform::encodeRequestFrame(platform::plainMessage(3, 0, 0));
  int b = -1, c = -1, held = -1;
  std::vector<int> answered;
  std::vector<int> handled;
  std::optional<int64_t> secondResult;
  bool secondDone = false;
  WindowEndpoint own([&](const WindowMessage& m) -> int64_t {
    handled.push_back(m.msg);
    if (m.msg == 1) {
      // The rest of both half frames is there before this window next looks.
      ::send(b, second.constData() + 10, second.size() - 10, 0);
      ::send(c, third.constData() + 10, third.size() - 10, 0);
      platform::sendWindowMessage(1, platform::plainMessage(9, 0, 0), 1500);
    } else if (m.msg == 2) {
      secondResult = platform::sendWindowMessage(1, platform::plainMessage(9, 0, 0), 1500);
      secondDone = true;
    } else if (m.msg == 3) {
      // The held window answers everything that waits for it.
      for (int fd; (fd = ::accept4(held, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        const QByteArray reply = platform::encodeReplyFrame(7);
        ::send(fd, reply.constData(), reply.size(), MSG_NOSIGNAL);
        answered.push_back(fd);
        pollfd more{held, POLLIN, 0};
        if (::poll(&more, 1, 0) <= 0) break;
      }
    }
    return 0;
  });
  ASSERT_TRUE(own.isOpen());
  const QString ownPath = endpointFile(dir, own.handle());
  // The window that answers only when told.
  held = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un heldAddr = addressOf(endpointFile(dir, 1));
  ASSERT_EQ(::bind(held, reinterpret_cast<const sockaddr*>(&heldAddr), sizeof heldAddr), 0);
  ASSERT_EQ(::listen(held, 8), 0);
  // Two connections with half a frame each are taken in first.
  b = rawConnect(ownPath);
  c = rawConnect(ownPath);
  ASSERT_GE(b, 0);
  ASSERT_GE(c, 0);
  ASSERT_EQ(::send(b, second.constData(), 10, 0), 10);
  ASSERT_EQ(::send(c, third.constData(), 10, 0), 10);
  QElapsedTimer settle;
  settle.start();
  spinUntil([&] { return settle.elapsed() > 300; });
  const int a = rawConnect(ownPath);
  ASSERT_GE(a, 0);
  ASSERT_EQ(::send(a, first.constData(), first.size(), 0), first.size());
  ASSERT_TRUE(spinUntil([&] { return handled.size() == 3 && secondDone; }, 8000));
  EXPECT_EQ(handled, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(secondResult, 7);
  for (int fd : answered) ::close(fd);
  for (int fd : {a, b, c, held}) ::close(fd);
}
