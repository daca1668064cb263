#include "fmo_block.h"

#include "platform/runtime_folder.h"
#include "platform/unix_fd.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <utility>

namespace platform {
namespace {

int flockRetry(int fd, int op) {
  int r;
  do {
    r = ::flock(fd, op);
  } while (r != 0 && errno == EINTR);
  return r;
}

// A new block appears whole: it is made full size under a private name and linked into place,
// so that no program ever sees it short. False with `error` set when it cannot be made; an
// existing block (made by another program meanwhile) is no failure.
bool createBlockFile(const QByteArray& path, QString* error) {
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray temp = path.left(slash + 1) + '.' + path.mid(slash + 1) + '.' + QByteArray::number(processIds().pid) + ".new";
  ::unlink(temp.constData());
  UniqueFd fd(::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  bool ok = fd.valid() && ::fchmod(fd.get(), 0600) == 0 && ::ftruncate(fd.get(), kFmoBlockSize) == 0;
  if (ok && ::link(temp.constData(), path.constData()) != 0 && errno != EEXIST) ok = false;
  const QString why = ok ? QString() : errnoText();
  ::unlink(temp.constData());
  if (!ok && error) *error = QStringLiteral("The FMO block %1 cannot be created: %2").arg(QFile::decodeName(path), why);
  return ok;
}

// Opens the block file and holds it (LOCK_SH). Invalid when it is missing (`error` empty) or
// unusable (`error` set).
UniqueFd openBlockFile(const QByteArray& path, FmoBlock::Open how, off_t* size, QString* error) {
  // A few rounds cover a block that another program removes or creates while we open it.
  for (int round = 0; round < 50; ++round) {
    UniqueFd fd(::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.valid()) {
      if (errno != ENOENT) {
        *error = QStringLiteral("The FMO block %1 cannot be opened: %2").arg(QFile::decodeName(path), errnoText());
        return {};
      }
      if (how == FmoBlock::Open::Existing) return {};
      if (!createBlockFile(path, error)) return {};
      continue;
    }
    if (flockRetry(fd.get(), LOCK_SH | LOCK_NB) != 0) {
      // Only a program removing the block holds it exclusively, and only for a moment.
      if (errno != EWOULDBLOCK) {
        *error = QStringLiteral("The FMO block %1 cannot be locked: %2").arg(QFile::decodeName(path), errnoText());
        return {};
      }
      sleepMs(1);
      continue;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != processIds().euid) {
      *error = QStringLiteral("The FMO block %1 is not a file of this user.").arg(QFile::decodeName(path));
      return {};
    }
    // Removed before our hold took (blocks are never replaced, only removed): open the new one.
    if (st.st_nlink == 0) continue;
    *size = st.st_size;
    return fd;
  }
  *error = QStringLiteral("The FMO block %1 keeps changing; it was not opened.").arg(QFile::decodeName(path));
  return {};
}

// Up to kFmoBlockSize bytes from the start of the file; nothing when it cannot be read.
std::optional<QByteArray> readBlockFile(int fd) {
  QByteArray bytes(kFmoBlockSize, '\0');
  qsizetype got = 0;
  while (got < kFmoBlockSize) {
    const ssize_t n = ::pread(fd, bytes.data() + got, kFmoBlockSize - got, got);
    if (n > 0) {
      got += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0) {
      break;
    } else {
      return std::nullopt;
    }
  }
  bytes.truncate(got);
  return bytes;
}

bool emptyBy(FmoEmptyTest isEmpty, QByteArrayView bytes) { return isEmpty && isEmpty(bytes); }

// Lets go of a held block file; an empty block that no other program holds is removed.
// Exclusive is had only when nobody else has the block open, and whoever opens it after the
// removal finds it unlinked and makes a new one. Another program may have written the block
// before the exclusive hold took, so it is looked at again under it.
void releaseBlockFile(UniqueFd fd, const QByteArray& path, bool empty, FmoEmptyTest isEmpty) {
  if (!empty) return;  // closing lets go
  flockRetry(fd.get(), LOCK_UN);
  if (flockRetry(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  const std::optional<QByteArray> now = readBlockFile(fd.get());
  struct stat st {};
  if (now && emptyBy(isEmpty, *now) && ::fstat(fd.get(), &st) == 0 && st.st_nlink > 0) ::unlink(path.constData());
}

}  // namespace

FmoBlock::FmoBlock(FmoBlock&& o) noexcept
    : name_(std::move(o.name_)), path_(std::move(o.path_)), fd_(o.fd_), map_(o.map_), isEmpty_(o.isEmpty_) {
  o.fd_ = -1;
  o.map_ = nullptr;
}

FmoBlock& FmoBlock::operator=(FmoBlock&& o) noexcept {
  if (this != &o) {
    close();
    name_ = std::move(o.name_);
    path_ = std::move(o.path_);
    fd_ = o.fd_;
    map_ = o.map_;
    isEmpty_ = o.isEmpty_;
    o.fd_ = -1;
    o.map_ = nullptr;
  }
  return *this;
}

FmoBlock FmoBlock::open(const QString& name, Open how, FmoEmptyTest isEmpty, QString* error) {
  QString why;
  // Opening for good is rare: look at every subfolder again.
  if (how == Open::OrCreate) forgetRuntimeFolder();
  const QByteArray path = runtimeObjectPath(RuntimeSubfolder::Blocks, encodeRuntimeName(name), &why);
  off_t size = 0;
  UniqueFd fd = path.isEmpty() ? UniqueFd() : openBlockFile(path, how, &size, &why);
  if (error) *error = why;
  if (!fd.valid()) return {};
  // A block cut short (never by this suite) is made whole rather than read past its end.
  if (size < kFmoBlockSize && ::ftruncate(fd.get(), kFmoBlockSize) != 0) {
    if (error) *error = QStringLiteral("The FMO block %1 cannot be extended: %2").arg(QFile::decodeName(path), errnoText());
    return {};
  }
  void* map = ::mmap(nullptr, kFmoBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (map == MAP_FAILED) {
    if (error) *error = QStringLiteral("The FMO block %1 cannot be mapped: %2").arg(QFile::decodeName(path), errnoText());
    return {};
  }
  FmoBlock b;
  b.name_ = name;
  b.path_ = path;
  b.fd_ = fd.release();
  b.map_ = static_cast<char*>(map);
  b.isEmpty_ = isEmpty;
  return b;
}

QByteArray FmoBlock::read() const {
  if (!map_) return {};
  return QByteArray(map_, kFmoBlockSize);
}

bool FmoBlock::write(qsizetype offset, QByteArrayView bytes) {
  if (!map_ || offset < 0 || offset > kFmoBlockSize || bytes.size() > kFmoBlockSize - offset) return false;
  std::memcpy(map_ + offset, bytes.data(), bytes.size());
  return true;
}

void FmoBlock::close() {
  if (fd_ < 0) return;
  const bool empty = map_ && emptyBy(isEmpty_, bytes());
  if (map_) ::munmap(map_, kFmoBlockSize);
  map_ = nullptr;
  releaseBlockFile(UniqueFd(std::exchange(fd_, -1)), path_, empty, isEmpty_);
}

// One copy needs no mapping: the file's pages are the ones every mapping shows, and reading
// them saves the page faults of a fresh mapping, which cost far more than the copy.
std::optional<QByteArray> readFmoBlock(const QString& name, FmoEmptyTest isEmpty) {
  const QByteArray path = runtimeObjectPath(RuntimeSubfolder::Blocks, encodeRuntimeName(name));
  if (path.isEmpty()) return std::nullopt;
  off_t size = 0;
  QString error;
  UniqueFd fd = openBlockFile(path, FmoBlock::Open::Existing, &size, &error);
  if (!fd.valid()) return std::nullopt;
  std::optional<QByteArray> bytes = readBlockFile(fd.get());
  if (!bytes) return std::nullopt;
  bytes->resize(kFmoBlockSize, '\0');  // a block cut short reads as if padded with NUL
  releaseBlockFile(std::move(fd), path, emptyBy(isEmpty, *bytes), isEmpty);
  return bytes;
}

}  // namespace platform
