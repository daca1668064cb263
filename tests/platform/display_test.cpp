/*
 * Tests two display checks: chooseWindowPlatform, which may set QT_QPA_PLATFORM to "xcb" in a
 * Wayland session whose X server answers, and missingDisplay, which names why no display would
 * answer or returns an empty string. Each table case sets QT_QPA_PLATFORM, DISPLAY and
 * WAYLAND_DISPLAY through EnvVar guards that put the earlier values back when the case ends, so no
 * case sees another's settings. A FakeXServer listens on the abstract socket name for a display
 * number, and a temporary runtime folder holds a listening socket that stands in for a compositor.
 */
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
  // The earlier value is saved before any change so the destructor can restore it; a nullopt value
  // unsets the variable instead of setting it empty.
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
  // Only the pointer is kept, so the name must outlive the guard; every caller here passes a
  // string literal.
  const char* name_;
  std::optional<std::string> old_;
};

// An abstract socket where an X server of display `n` would listen.
class FakeXServer {
 public:
  explicit FakeXServer(int n) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(n);
    // Zero-initialising leaves sun_path[0] as NUL, which puts the name in the abstract namespace:
    // no file is made and the name goes when the descriptor closes.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, path.constData(), path.size());
    // The length covers the leading NUL and the path only; in the abstract namespace any further
    // bytes of sun_path would become part of the name.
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
  // The number is 4000 plus pid modulo 1000, e.g. pid 12345 gives display :4345; n + 1 is taken to
  // be unserved.
  FakeXServer x(n);
  ASSERT_TRUE(x.ok());
  const std::string display = ":" + std::to_string(n);
  struct Case {
    const char* what;
    std::optional<std::string> qpa, wayland, display;
    QString chosen;
    bool warns;
  };
  // An empty chosen means the function returned an empty string and left the platform alone; warns
  // says whether anything should reach stderr.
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
    // Standard error is captured so the test can check that a warning appears exactly in the cases
    // where no X server answers.
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::chooseWindowPlatform(QStringLiteral("tool")), c.chosen);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(!err.empty(), c.warns) << err;
    // Afterwards QT_QPA_PLATFORM must read "xcb" when X11 was chosen, keep the user's own value
    // when one was set, and otherwise stay unset.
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

// What keeps a window from opening, named before Qt would abort on it.
TEST(Display, NamesAMissingDisplay) {
  const int n = 4000 + static_cast<int>(::getpid() % 1000);
  FakeXServer x(n);
  ASSERT_TRUE(x.ok());
  const std::string served = ":" + std::to_string(n);
  const std::string unserved = ":" + std::to_string(n + 1);
  // A Wayland compositor's socket in the runtime folder.
  char runtime[] = "/tmp/display-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so runtime then holds the created folder's path.
  ASSERT_NE(::mkdtemp(runtime), nullptr);
  const std::string socketPath = std::string(runtime) + "/wayland-test";
  const int wl = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Unlike the X socket this one is path-named and leaves a file, removed with unlink after the
  // loop; sizeof addr is fine because the unused tail of sun_path is zero.
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size());
  ASSERT_EQ(::bind(wl, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(wl, 4), 0);
  struct Case {
    const char* what;
    std::optional<std::string> qpa, display, wayland;
    // says is a part the message must contain, not the whole text.
    const char* says;  // "" when a display answers
  };
  const Case cases[] = {
      {"an X server answers", std::nullopt, served, std::nullopt, ""},
      {"a compositor answers", std::nullopt, std::nullopt, "wayland-test", ""},
      {"a compositor by its full path", std::nullopt, std::nullopt, socketPath, ""},
      {"no display at all", std::nullopt, std::nullopt, std::nullopt, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"empty variables", std::nullopt, "", "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"nobody serves the X display", std::nullopt, unserved, std::nullopt, "no display answers at DISPLAY=:"},
      {"nobody serves either", std::nullopt, unserved, "wayland-nobody", "or WAYLAND_DISPLAY=wayland-nobody"},
      {"offscreen needs none", "offscreen", std::nullopt, std::nullopt, ""},
      {"X chosen, only a compositor answers", "xcb", std::nullopt, "wayland-test", "DISPLAY is not set"},
      {"Wayland chosen, only X answers", "wayland", served, std::nullopt, "WAYLAND_DISPLAY is not set"},
      {"a list of platforms, one answers", "wayland;xcb", served, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // XDG_RUNTIME_DIR points at the temporary folder in every case, so a bare WAYLAND_DISPLAY such
    // as "wayland-test" is looked up there.
    EnvVar qpa("QT_QPA_PLATFORM", c.qpa), disp("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
        xdg("XDG_RUNTIME_DIR", std::string(runtime));
    const QString says = platform::missingDisplay();
    // An empty literal starts with NUL, so !*c.says picks the cases where a display answers.
    if (!*c.says) {
      EXPECT_TRUE(says.isEmpty()) << says.toStdString();
    } else {
      EXPECT_TRUE(says.contains(QString::fromLatin1(c.says))) << says.toStdString();
    }
  }
  ::close(wl);
  ::unlink(socketPath.c_str());
  ::rmdir(runtime);
}
