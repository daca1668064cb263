#include "runtime_folder.h"

#include "platform/unix_fd.h"

#include <QFile>
#include <QSet>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString shown(const QByteArray& path) { return QFile::decodeName(path); }

QString modeText(mode_t mode) { return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0')); }

// The refusal goes to the terminal once, so that a user who runs a program from a shell
// learns why nothing reaches it; callers still get the text to show.
void warnOnce(const QString& error) {
  static std::mutex lock;
  static QSet<QString> told;
  std::lock_guard<std::mutex> guard(lock);
  if (told.contains(error)) return;
  told.insert(error);
  qWarning("%s", qPrintable(error));
}

QString judgeFolder(const QByteArray& path, const struct stat& st) {
  if (!S_ISDIR(st.st_mode))
    return QStringLiteral("The runtime folder %1 is not a folder (a link or a file is in its place); it is not used.").arg(shown(path));
  if (st.st_uid != processIds().euid)
    return QStringLiteral("The runtime folder %1 belongs to another user (uid %2, not %3); it is not used.")
        .arg(shown(path))
        .arg(st.st_uid)
        .arg(processIds().euid);
  if ((st.st_mode & 077) != 0)
    return QStringLiteral("The runtime folder %1 is open to group or others (mode %2); it is not used. Make it private with: chmod 700 %1")
        .arg(shown(path), modeText(st.st_mode));
  return {};
}

// Judges `path` when it exists; `missing` is set when it does not.
QString judgeIfPresent(const QByteArray& path, bool* missing) {
  struct stat st {};
  if (::lstat(path.constData(), &st) == 0) return judgeFolder(path, st);
  if (errno == ENOENT || errno == ENOTDIR) {
    *missing = true;
    return {};
  }
  return QStringLiteral("The runtime folder %1 cannot be examined: %2").arg(shown(path), errnoText());
}

// Creates `path` with mode 0700 when missing, then judges it.
QString makePrivateFolder(const QByteArray& path) {
  if (::mkdir(path.constData(), 0700) == 0) {
    // The umask may have taken more than group and other bits away.
    ::chmod(path.constData(), 0700);
  } else if (errno != EEXIST) {
    return QStringLiteral("The runtime folder %1 cannot be created: %2").arg(shown(path), errnoText());
  }
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return QStringLiteral("The runtime folder %1 cannot be examined: %2").arg(shown(path), errnoText());
  return judgeFolder(path, st);
}

// The folder last found good. Objects are reached on every message, so later uses only make
// sure that the same folder is still in place and still private (its subfolders are then
// out of everybody else's reach).
struct Verified {
  std::mutex lock;
  QByteArray top;
  dev_t dev = 0;
  ino_t ino = 0;
};

Verified& verified() {
  static Verified* v = new Verified;
  return *v;
}

bool stillVerified(const QByteArray& top) {
  Verified& v = verified();
  std::lock_guard<std::mutex> guard(v.lock);
  if (v.top.isEmpty() || v.top != top) return false;
  struct stat st {};
  return ::lstat(top.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == v.dev && st.st_ino == v.ino &&
         st.st_uid == processIds().euid && (st.st_mode & 077) == 0;
}

void remember(const QByteArray& top) {
  struct stat st {};
  if (::lstat(top.constData(), &st) != 0) return;
  Verified& v = verified();
  std::lock_guard<std::mutex> guard(v.lock);
  v.top = top;
  v.dev = st.st_dev;
  v.ino = st.st_ino;
}

const char* subfolderName(RuntimeSubfolder sub) {
  switch (sub) {
    case RuntimeSubfolder::Windows: return "wnd";
    case RuntimeSubfolder::Blocks: return "fmo";
    case RuntimeSubfolder::Mutexes: return "mutex";
  }
  return "wnd";
}

}  // namespace

QByteArray runtimeFolderPath() {
  QByteArray base = qgetenv("XDG_RUNTIME_DIR");
  // A relative or empty value is no runtime directory at all.
  if (base.startsWith('/')) {
    while (base.size() > 1 && base.endsWith('/')) base.chop(1);
    if (base == "/") base.clear();
    return base + "/sakura";
  }
  return QByteArray("/tmp/sakura-") + QByteArray::number(static_cast<qulonglong>(processIds().euid));
}

RuntimeFolder openRuntimeFolder() {
  RuntimeFolder f;
  const QByteArray top = runtimeFolderPath();
  if (stillVerified(top)) {
    f.path = top;
    return f;
  }
  const QByteArray paths[] = {top, top + "/wnd", top + "/fmo", top + "/mutex"};
  // Everything that is there is judged before anything is made, so that a refused folder
  // gains nothing.
  QString error;
  bool missing = false;
  for (const QByteArray& p : paths) {
    error = judgeIfPresent(p, &missing);
    if (!error.isEmpty()) break;
  }
  if (error.isEmpty() && missing) {
    for (const QByteArray& p : paths) {
      error = makePrivateFolder(p);
      if (!error.isEmpty()) break;
    }
  }
  if (!error.isEmpty()) {
    warnOnce(error);
    f.error = error;
    return f;
  }
  remember(top);
  f.path = top;
  return f;
}

void forgetRuntimeFolder() {
  Verified& v = verified();
  std::lock_guard<std::mutex> guard(v.lock);
  v.top.clear();
}

QByteArray runtimeObjectPath(RuntimeSubfolder sub, const QByteArray& encodedName, QString* error) {
  if (encodedName.isEmpty()) {
    if (error) *error = QStringLiteral("An empty name has no place in the runtime folder.");
    return {};
  }
  RuntimeFolder f = openRuntimeFolder();
  if (!f.ok()) {
    if (error) *error = f.error;
    return {};
  }
  return f.path + '/' + subfolderName(sub) + '/' + encodedName;
}

QByteArray encodeRuntimeName(QStringView name) {
  static const char kHex[] = "0123456789ABCDEF";
  const QByteArray utf8 = name.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() * 3);
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (plain) {
      out.append(ch);
    } else {
      out.append('%');
      out.append(kHex[c >> 4]);
      out.append(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace platform
