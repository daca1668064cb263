#include "platform/display.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sets or clears an environment variable for as long as it lives.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An abstract socket where an X server of display `n` would listen.
class FakeXServer {
 public:
  explicit FakeXServer(int n) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(n);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, path.constData(), path.size());
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0 &&
          ::listen(fd_, 4) == 0;
  }
  ~FakeXServer() { ::close(fd_); }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

}  // namespace

TEST(Display, WaylandSessionsRunOnXWaylandWhenItAnswers) {
  // A display number no real server in this sandbox uses.
  const int n = 4000 + static_cast<int>(::getpid() % 1000);
  FakeXServer x(n);
  ASSERT_TRUE(x.ok());
  const std::string display = ":" + std::to_string(n);
  struct Case {
    const char* what;
    std::optional<std::string> qpa, wayland, display;
    QString chosen;
    bool warns;
  };
  const Case cases[] = {
      {"a platform the user chose stays", "wayland", "wayland-0", display, "", false},
      {"no Wayland session: Qt decides", std::nullopt, std::nullopt, display, "", false},
      {"XWayland answers: X11", std::nullopt, "wayland-0", display, "xcb", false},
      {"XWayland with a screen number", std::nullopt, "wayland-0", display + ".0", "xcb", false},
      {"no X server: native, with one warning", std::nullopt, "wayland-0", std::nullopt, "", true},
      {"an X display nobody serves: native", std::nullopt, "wayland-0", ":" + std::to_string(n + 1), "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvVar qpa("QT_QPA_PLATFORM", c.qpa), wayland("WAYLAND_DISPLAY", c.wayland), disp("DISPLAY", c.display);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::chooseWindowPlatform(QStringLiteral("tool")), c.chosen);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(!err.empty(), c.warns) << err;
    const char* now = std::getenv("QT_QPA_PLATFORM");
    if (c.chosen == QLatin1String("xcb")) {
      EXPECT_STREQ(now, "xcb");
    } else if (c.qpa) {
      EXPECT_EQ(std::string(now ? now : ""), *c.qpa);
    } else {
      EXPECT_EQ(now, nullptr);
    }
  }
}
