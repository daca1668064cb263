#include "platform/fmo_block.h"

#include "block_rule.h"

#include "platform/runtime_folder.h"

#include "platform_support.h"

#include <QDir>

#include <sys/stat.h>

using platform::FmoBlock;
using platform_testing::emptyText;
using platform_testing::exists;
using platform_testing::kTextAt;
using platform_testing::Peer;
using platform_testing::RuntimeDir;

namespace {

QString blockFile(const RuntimeDir& dir, const QString& encoded) { return dir.sakura() + QStringLiteral("/fmo/") + encoded; }

void setText(FmoBlock& b, const QByteArray& text) {
  QByteArray bytes(platform::kFmoBlockSize - kTextAt, '\0');
  bytes.replace(0, text.size(), text);
  ASSERT_TRUE(b.write(kTextAt, bytes));
}

bool always(QByteArrayView) { return true; }

}  // namespace

TEST(FmoBlock, ReadersNeverCreateABlock) {
  RuntimeDir dir;
  EXPECT_FALSE(platform::readFmoBlock(QStringLiteral("Sakura"), emptyText).has_value());
  QString error = QStringLiteral("unchanged");
  EXPECT_FALSE(FmoBlock::open(QStringLiteral("Sakura"), FmoBlock::Open::Existing, emptyText, &error).isOpen());
  EXPECT_TRUE(error.isEmpty());  // missing is no error, just nobody running
  Peer reader({QStringLiteral("read-block"), QStringLiteral("Sakura")});
  EXPECT_EQ(reader.nextLine(), "missing");
  EXPECT_TRUE(QDir(dir.sakura() + QStringLiteral("/fmo")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

TEST(FmoBlock, BlockIsAPrivateFullSizeFileSharedBetweenProcesses) {
  RuntimeDir dir;
  FmoBlock b = FmoBlock::open(QStringLiteral("Sakura"), FmoBlock::Open::OrCreate, emptyText);
  ASSERT_TRUE(b.isOpen());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(blockFile(dir, QStringLiteral("Sakura"))).constData(), &st), 0);
  EXPECT_EQ(st.st_size, platform::kFmoBlockSize);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(b.read(), QByteArray(platform::kFmoBlockSize, '\0'));  // a new block is all zero

  setText(b, "id.hwnd\1" "1234\r\n");
  Peer reader({QStringLiteral("read-block"), QStringLiteral("Sakura")});
  EXPECT_EQ(reader.nextLine(), "text id.hwnd\1" "1234");

  // What another program writes shows in our mapping at once.
  Peer writer({QStringLiteral("write-block"), QStringLiteral("Sakura"), QStringLiteral("other.hwnd")});
  ASSERT_EQ(writer.nextLine(), "written");
  EXPECT_EQ(QByteArray(b.data() + kTextAt), QByteArray("other.hwnd"));

  EXPECT_FALSE(b.write(platform::kFmoBlockSize - 1, "ab"));
  EXPECT_TRUE(b.write(platform::kFmoBlockSize - 2, "ab"));
}

TEST(FmoBlock, EmptyBlockGoesWhenNoProgramHoldsIt) {
  RuntimeDir dir;
  const QString file = blockFile(dir, QStringLiteral("Sakura"));
  {
    FmoBlock b = FmoBlock::open(QStringLiteral("Sakura"), FmoBlock::Open::OrCreate, emptyText);
    setText(b, "x.hwnd\1" "1\r\n");
  }
  EXPECT_TRUE(exists(file));  // text in it: it stays

  Peer holder({QStringLiteral("hold-block"), QStringLiteral("Sakura")});
  ASSERT_EQ(holder.nextLine(), "held");
  {
    FmoBlock b = FmoBlock::open(QStringLiteral("Sakura"), FmoBlock::Open::OrCreate, emptyText);
    setText(b, "");
  }
  EXPECT_TRUE(exists(file));  // empty, but another program holds it
  holder.kill();              // a holder that dies removes nothing...
  EXPECT_TRUE(exists(file));
  EXPECT_TRUE(platform::readFmoBlock(QStringLiteral("Sakura"), emptyText).has_value());
  EXPECT_FALSE(exists(file));  // ...the next one to let go of the empty block does

  // A holder that ends orderly is the last to let go and removes it itself.
  {
    FmoBlock b = FmoBlock::open(QStringLiteral("Sakura"), FmoBlock::Open::OrCreate, emptyText);
    setText(b, "y.hwnd\1" "2\r\n");
    Peer last({QStringLiteral("hold-block"), QStringLiteral("Sakura")});
    ASSERT_EQ(last.nextLine(), "held");
    setText(b, "");
    b.close();
    EXPECT_TRUE(exists(file));
    last.stop();
  }
  EXPECT_FALSE(exists(file));
}

TEST(FmoBlock, ABlockCutShortIsReadAsFullSize) {
  RuntimeDir dir;
  ASSERT_TRUE(platform::openRuntimeFolder().ok());
  const QString file = blockFile(dir, QStringLiteral("Short"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("\0\0\1\0a.hwnd", 10);
  f.close();
  const auto bytes = platform::readFmoBlock(QStringLiteral("Short"), emptyText);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), platform::kFmoBlockSize);
  EXPECT_EQ(bytes->left(10), QByteArray("\0\0\1\0a.hwnd", 10));
  EXPECT_EQ(bytes->mid(10), QByteArray(platform::kFmoBlockSize - 10, '\0'));
}

// What counts as empty is the caller's word alone: the block looks at no byte by itself.
TEST(FmoBlock, TheCallersTestDecidesWhatIsEmpty) {
  RuntimeDir dir;
  const QString file = blockFile(dir, QStringLiteral("Sakura"));
  {
    FmoBlock b = FmoBlock::open(QStringLiteral("Sakura"), FmoBlock::Open::OrCreate, always);
    setText(b, "x.hwnd\1" "1\r\n");
  }
  EXPECT_FALSE(exists(file));
  {
    FmoBlock b = FmoBlock::open(QStringLiteral("Sakura"), FmoBlock::Open::OrCreate, nullptr);
    ASSERT_TRUE(b.isOpen());
  }
  EXPECT_TRUE(exists(file));  // all zero, and yet no test said it was empty
  ASSERT_TRUE(platform::readFmoBlock(QStringLiteral("Sakura"), nullptr).has_value());
  EXPECT_TRUE(exists(file));
  ASSERT_TRUE(platform::readFmoBlock(QStringLiteral("Sakura"), always).has_value());
  EXPECT_FALSE(exists(file));
}
