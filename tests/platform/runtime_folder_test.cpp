/*
 * Tests the runtime folder under XDG_RUNTIME_DIR: it is created private with its wnd, fmo and
 * mutex subfolders, its path falls back under /tmp when the variable is not absolute, a spoiled
 * folder makes every kind of object fail without changing anything, and object names are encoded
 * so they stay inside their subfolder. Each test first builds a RuntimeDir, which points the
 * variable at a fresh temporary folder and restores it afterwards, so tests share no state.
 */
#include "platform/runtime_folder.h"

#include "block_rule.h"
#include "platform/fmo_block.h"
#include "platform/named_mutex.h"
#include "platform/window_endpoint.h"
#include "platform_support.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using platform_testing::exists;
using platform_testing::RuntimeDir;

namespace {

// lstat reports a link as itself rather than its target; when nothing is there the zeroed struct
// comes back, so the folder and mode checks fail instead of crashing.
struct stat statOf(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st;
}

}  // namespace

TEST(RuntimeFolder, CreatedPrivateWithItsSubfolders) {
  RuntimeDir dir;
  const platform::RuntimeFolder f = platform::openRuntimeFolder();
  ASSERT_TRUE(f.ok()) << f.error.toStdString();
  EXPECT_EQ(QFile::decodeName(f.path), dir.sakura());
  // The empty entry checks the sakura folder itself; the 07777 mask also catches set-id and sticky
  // bits, so the mode must be exactly 0700.
  for (const char* sub : {"", "/wnd", "/fmo", "/mutex"}) {
    const struct stat st = statOf(dir.sakura() + QLatin1String(sub));
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << sub;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << sub;
    EXPECT_EQ(st.st_uid, ::geteuid()) << sub;
  }
}

TEST(RuntimeFolder, FallsBackToTmpWithoutAnAbsoluteVariable) {
  RuntimeDir dir;
  // The fallback uses the effective user id, e.g. euid 1000 gives "/tmp/sakura-1000"; relative,
  // empty and unset values all end there.
  const QByteArray fallback = "/tmp/sakura-" + QByteArray::number(::geteuid());
  qputenv("XDG_RUNTIME_DIR", "relative/run");
  EXPECT_EQ(platform::runtimeFolderPath(), fallback);
  qputenv("XDG_RUNTIME_DIR", "");
  EXPECT_EQ(platform::runtimeFolderPath(), fallback);
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(platform::runtimeFolderPath(), fallback);
  // A trailing slash is not doubled: "/run/user/77/" yields "/run/user/77/sakura".
  qputenv("XDG_RUNTIME_DIR", "/run/user/77/");
  EXPECT_EQ(platform::runtimeFolderPath(), QByteArray("/run/user/77/sakura"));
}

// Each case spoils the folder (or a subfolder) before anything uses it; every object is then
// refused and nothing new appears inside.
TEST(RuntimeFolder, UnsafeFolderIsRefusedAndLeftUntouched) {
  struct Case {
    const char* what;
    const char* expected;  // part of the error text
    bool needsRoot;
    std::function<void(const QString& sakura)> spoil;
  };
  const std::vector<Case> cases = {
      {"open to others", "open to group or others (mode 0755)", false,
       [](const QString& s) {
         QDir().mkpath(s);
         ::chmod(QFile::encodeName(s).constData(), 0755);
       }},
      {"open to group", "open to group or others (mode 0770)", false,
       [](const QString& s) {
         QDir().mkpath(s);
         ::chmod(QFile::encodeName(s).constData(), 0770);
       }},
      {"another owner", "belongs to another user", true,
       [](const QString& s) {
         QDir().mkpath(s);
         ::chmod(QFile::encodeName(s).constData(), 0700);
         // Giving the folder to another user id needs root, hence needsRoot.
         ASSERT_EQ(::chown(QFile::encodeName(s).constData(), 65534, 65534), 0);
       }},
      {"a link to a private folder", "is not a folder", false,
       [](const QString& s) {
         const QString target = s + QStringLiteral("-real");
         QDir().mkpath(target);
         ::chmod(QFile::encodeName(target).constData(), 0700);
         // The link's target is private and ours, so the link alone is what gets refused.
         ASSERT_TRUE(QFile::link(target, s));
       }},
      {"a file in its place", "is not a folder", false,
       [](const QString& s) {
         QFile f(s);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       }},
      {"a subfolder open to others", "open to group or others (mode 0777)", false,
       [](const QString& s) {
         // The parent is made private so that only the subfolder's mode is at fault.
         QDir().mkpath(s + QStringLiteral("/fmo"));
         ::chmod(QFile::encodeName(s).constData(), 0700);
         ::chmod(QFile::encodeName(s + QStringLiteral("/fmo")).constData(), 0777);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without root the case is skipped rather than failed.
    if (c.needsRoot && ::geteuid() != 0) continue;
    RuntimeDir dir;
    c.spoil(dir.sakura());
    // Taken after spoiling, so the final comparison shows that no object added anything.
    const QStringList before = QDir(dir.sakura()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

    const platform::RuntimeFolder f = platform::openRuntimeFolder();
    EXPECT_FALSE(f.ok());
    EXPECT_TRUE(f.error.contains(QLatin1String(c.expected))) << f.error.toStdString();
    EXPECT_TRUE(f.error.contains(dir.sakura())) << f.error.toStdString();

    QString error;
    // Each kind of object goes through the same folder check and fails instead of repairing or
    // creating the folder.
    EXPECT_EQ(platform::openWindowEndpoint({}, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, platform_testing::emptyText).isOpen());
    EXPECT_EQ(platform::NamedMutex::lock(QStringLiteral("sakura")).state(), platform::MutexState::Failed);
    // The handle follows the process id times 256 plus window number scheme; the 100 ms limit
    // keeps the failed send short.
    EXPECT_FALSE(platform::sendWindowMessage(::getpid() * 256 + 1, platform::plainMessage(1, 0, 0), 100).has_value());

    EXPECT_EQ(QDir(dir.sakura()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), before);
  }
}

TEST(RuntimeName, EveryByteOutsideTheSafeSetIsEncoded) {
  struct Case {
    QString name;
    QByteArray encoded;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("Sakura"), "Sakura"},
      {QStringLiteral("SakuraFMO"), "SakuraFMO"},
      {QStringLiteral("Az09-_"), "Az09-_"},
      {QStringLiteral("a b"), "a%20b"},
      {QStringLiteral("../up"), "%2E%2E%2Fup"},
      {QStringLiteral("."), "%2E"},
      {QStringLiteral("100%"), "100%25"},
      {QStringLiteral("さくら"), "%E3%81%95%E3%81%8F%E3%82%89"},
      {QStringLiteral("\\x?"), "%5Cx%3F"},
      {QString(), ""},
  };
  // Bytes outside letters, digits, '-' and '_' become uppercase %XX of their UTF-8 form; '.' and
  // '/' are encoded too, so no name can be "." or ".." or hold a path step.
  for (const Case& c : cases) EXPECT_EQ(platform::encodeRuntimeName(c.name), c.encoded) << c.name.toStdString();
}

TEST(RuntimeName, ObjectsStayInsideTheirSubfolder) {
  RuntimeDir dir;
  platform::NamedMutex m = platform::NamedMutex::lock(QStringLiteral("../../escape"));
  ASSERT_TRUE(m.isLocked());
  // "../../escape" turns into one file name inside the mutex subfolder.
  EXPECT_TRUE(exists(dir.sakura() + QStringLiteral("/mutex/%2E%2E%2F%2E%2E%2Fescape")));
  platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("a/b"), platform::FmoBlock::Open::OrCreate, platform_testing::emptyText);
  ASSERT_TRUE(b.isOpen());
  EXPECT_TRUE(exists(dir.sakura() + QStringLiteral("/fmo/a%2Fb")));
  // Nothing appears in the base folder beside sakura.
  EXPECT_FALSE(exists(dir.base() + QStringLiteral("/escape")));
}
