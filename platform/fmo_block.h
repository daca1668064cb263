#pragma once
// FMO blocks: named shared memory of 65536 bytes, realised as the file fmo/ENC(N) in the
// runtime folder, mapped shared. Every program that has a block open holds flock(LOCK_SH) on
// it, which keeps the block alive; the last program to let go of a block whose text is empty
// removes it. Taking the block's mutex (fmoMutexName) around each access is the caller's job.
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

inline constexpr qsizetype kFmoBlockSize = 65536;

class FmoBlock {
 public:
  enum class Open {
    Existing,  // readers: a missing block is no mascot program running
    OrCreate,  // a new block starts as zero bytes
  };

  FmoBlock() = default;
  ~FmoBlock() { close(); }
  FmoBlock(FmoBlock&& o) noexcept;
  FmoBlock& operator=(FmoBlock&& o) noexcept;
  FmoBlock(const FmoBlock&) = delete;
  FmoBlock& operator=(const FmoBlock&) = delete;

  // Opens the block `name`; check isOpen(). `error` stays empty when an Existing block is
  // merely missing.
  static FmoBlock open(const QString& name, Open how, QString* error = nullptr);

  bool isOpen() const { return map_ != nullptr; }
  const QString& name() const { return name_; }
  // kFmoBlockSize bytes shared with every program that has the block open.
  char* data() { return map_; }
  const char* data() const { return map_; }
  QByteArray read() const;
  // False when the bytes do not fit at `offset`.
  bool write(qsizetype offset, QByteArrayView bytes);

  // Lets go of the block. When its text is empty (a NUL right after the size field) and no
  // other program has it open, the block is removed.
  void close();

 private:
  QString name_;
  QByteArray path_;
  int fd_ = -1;
  char* map_ = nullptr;
};

// A copy of the whole block, without creating it; nothing when it is missing or unusable.
std::optional<QByteArray> readFmoBlock(const QString& name);

}  // namespace platform
