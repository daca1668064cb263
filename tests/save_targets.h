#pragma once
// What a stranger may have put where a program saves a file, and what every save must leave
// of it: a plain file, a missing file and a link to a file beside it are written; a FIFO, a
// device, a folder and a link to one of those, to nothing or out of the folder are refused
// and left as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstring>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "test_support.h"

namespace save_targets {

inline bool isFifo(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

inline bool isCharDevice(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A Unix socket's file, left behind by a socket bound to it.
inline bool makeSocket(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (static_cast<size_t>(name.size()) >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, name.constData(), static_cast<size_t>(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

inline bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// A device of our own where we may make one (a save that replaced it harms nothing); else the
// system's null device, which only root could replace.
inline QString makeDevice(const QString& folder) {
  const QString own = folder + QStringLiteral("null-device");
  if (::geteuid() == 0 && ::mknod(QFile::encodeName(own).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) return own;
  return QStringLiteral("/dev/null");
}

inline void link(const QString& target, const QString& path) { ASSERT_TRUE(QFile::link(target, path)) << path.toStdString(); }

inline void removeAll(const QString& path) {
  const QFileInfo f(path);
  if (f.isDir() && !f.isSymLink())
    QDir(path).removeRecursively();
  else
    QFile::remove(path);
}

// Runs `save`, which writes the file at `path` (in a folder of its own), once for each kind of
// target and checks the outcome. `path` may name a file the save writes beside others.
inline void checkSaveTargets(const QString& path, const std::function<bool()>& save) {
  testing_support::TempHome outside;
  const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
  const QString beside = folder + QStringLiteral("beside.real");
  const QString fifo = folder + QStringLiteral("a.fifo");
  const QString device = makeDevice(folder);
  const QString away = outside.write(QStringLiteral("away.txt"), QStringLiteral("old"));
  struct Case {
    const char* name;
    std::function<void()> make;
    bool written;
    std::function<void()> check;  // what must hold afterwards
  };
  auto oldAt = [](const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) && f.readAll() == "old";
  };
  auto plant = [&](const QString& p) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  };
  const Case cases[] = {
      {"missing file", [] {}, true, [&] { EXPECT_TRUE(QFileInfo(path).isFile()); }},
      {"plain file", [&] { plant(path); }, true, [&] { EXPECT_FALSE(oldAt(path)); }},
      {"link to a file beside it", [&] { plant(beside); link(beside, path); }, true,
       [&] {
         EXPECT_TRUE(QFileInfo(path).isSymLink());
         EXPECT_FALSE(oldAt(beside));
       }},
      {"FIFO", [&] { ASSERT_TRUE(makeFifo(path)); }, false, [&] { EXPECT_TRUE(isFifo(path)); }},
      {"link to a FIFO", [&] { ASSERT_TRUE(makeFifo(fifo)); link(fifo, path); }, false, [&] { EXPECT_TRUE(isFifo(fifo)); }},
      {"link to a device", [&] { link(device, path); }, false, [&] { EXPECT_TRUE(isCharDevice(device)); }},
      {"link to a file outside the folder", [&] { link(away, path); }, false, [&] { EXPECT_TRUE(oldAt(away)); }},
      {"link that leads nowhere", [&] { link(outside.file(QStringLiteral("none.txt")), path); }, false,
       [&] { EXPECT_FALSE(QFileInfo::exists(outside.file(QStringLiteral("none.txt")))); }},
      {"folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }, false, [&] { EXPECT_TRUE(QFileInfo(path).isDir()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& p : {path, beside, fifo}) removeAll(p);
    c.make();
    testing::internal::CaptureStderr();
    const bool saved = save();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(saved, c.written);
    if (!c.written) {
      EXPECT_NE(err.find(QFileInfo(path).fileName().toStdString()), std::string::npos) << err;
    }
    c.check();
    // Whatever happened, no temporary file is left beside the target.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
      EXPECT_FALSE(name.contains(QStringLiteral(".XXXXXX")) || name.startsWith(QFileInfo(path).fileName() + QLatin1Char('.')))
          << name.toStdString();
  }
  for (const QString& p : {path, beside, fifo}) removeAll(p);
  if (device != QStringLiteral("/dev/null")) QFile::remove(device);
}

}  // namespace save_targets
