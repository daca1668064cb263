#pragma once
// FMO blocks: named shared memory of 65536 bytes, realised as the file fmo/ENC(N) in the
// runtime folder, mapped shared. Every program that has a block open holds flock(LOCK_SH) on
// it, which keeps the block alive; the last program to let go of a block that the caller's
// FmoEmptyTest finds empty removes it. The block stores bytes: what they mean, and taking the
// block's mutex (fmoMutexName) around each access, are the caller's business.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace platform {

inline constexpr qsizetype kFmoBlockSize = 65536;

// Whether a block's bytes hold nothing worth keeping. It may be given fewer than kFmoBlockSize
// bytes (a block file cut short); nullptr finds no block empty.
using FmoEmptyTest = bool (*)(QByteArrayView block);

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
  // merely missing. `isEmpty` decides whether the block goes when we let go of it.
  static FmoBlock open(const QString& name, Open how, FmoEmptyTest isEmpty, QString* error = nullptr);

  bool isOpen() const { return map_ != nullptr; }
  const QString& name() const { return name_; }
  // kFmoBlockSize bytes shared with every program that has the block open.
  char* data() { return map_; }
  const char* data() const { return map_; }
  QByteArrayView bytes() const { return map_ ? QByteArrayView(map_, kFmoBlockSize) : QByteArrayView(); }
  QByteArray read() const;
  // False when the bytes do not fit at `offset`.
  bool write(qsizetype offset, QByteArrayView bytes);

  // Lets go of the block. When it is empty and no other program has it open, it is removed.
  void close();

 private:
  QString name_;
  QByteArray path_;
  int fd_ = -1;
  char* map_ = nullptr;
  FmoEmptyTest isEmpty_ = nullptr;
};

// A copy of the whole block, without creating it; nothing when it is missing or unusable. An
// empty block that no other program holds is removed after the copy.
std::optional<QByteArray> readFmoBlock(const QString& name, FmoEmptyTest isEmpty);

}  // namespace platform
