#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "shared/textfile.h"
#include "test_support.h"

using testing_support::TempHome;

TEST(TextFile, WritesCodePage932WithCrLf) {
  TempHome home;
  ASSERT_TRUE(text::writeTextLines(home.file(QStringLiteral("a.txt")), {QStringLiteral("さくら"), QStringLiteral("x")}));
  EXPECT_EQ(home.readBytes(QStringLiteral("a.txt")), QByteArray("\x82\xb3\x82\xad\x82\xe7\r\nx\r\n"));
  EXPECT_EQ(text::readTextFile(home.file(QStringLiteral("a.txt"))), QStringLiteral("さくら\r\nx\r\n"));
}

TEST(TextFile, MissingFileReadsAsNothing) {
  TempHome home;
  EXPECT_FALSE(text::readTextFile(home.file(QStringLiteral("none.txt"))));
  EXPECT_FALSE(text::readTextFile(home.path()));  // a folder
}

TEST(TextFile, FailedWriteKeepsThePreviousFile) {
  TempHome home;
  const QString p = home.write(QStringLiteral("keep.txt"), QStringLiteral("old"));
  // A path below a regular file cannot be written, even by root.
  EXPECT_FALSE(text::writeTextFile(p + QStringLiteral("/child.txt"), QStringLiteral("new")));
  EXPECT_EQ(home.read(QStringLiteral("keep.txt")), QStringLiteral("old"));
  // Writing over a folder fails and leaves it alone.
  QDir().mkpath(home.file(QStringLiteral("dir")));
  EXPECT_FALSE(text::writeTextFile(home.file(QStringLiteral("dir")), QStringLiteral("new")));
  EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("dir"))).isDir());
  // No temporary file is left behind.
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
}

TEST(TextFile, ReplacesWholeFile) {
  TempHome home;
  const QString p = home.write(QStringLiteral("r.txt"), QString(5000, QLatin1Char('z')));
  ASSERT_TRUE(text::writeTextFile(p, QStringLiteral("short")));
  EXPECT_EQ(home.readBytes(QStringLiteral("r.txt")), QByteArray("short"));
}

// Files that report no size, or no end, are read by what they give.
TEST(TextFile, SpecialFilesAreReadByTheirBytesNotTheirSize) {
  const std::optional<QString> status = text::readTextFile(QStringLiteral("/proc/self/status"));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->contains(QStringLiteral("Name:")));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(text::readTextFile(QStringLiteral("/dev/zero")).has_value());
  testing::internal::GetCapturedStderr();
}

TEST(TextFile, OversizedFilesAreUnreadable) {
  testing_support::TempHome home;
  const QByteArray line = "key=value\r\n";
  QByteArray at(text::kMaxTextFileBytes, 'a');
  at.replace(0, line.size(), line);
  const QString fits = home.writeBytes(QStringLiteral("fits.ini"), at);
  const QString over = home.writeBytes(QStringLiteral("over.ini"), at + "b");
  const std::optional<QString> read = text::readTextFile(fits);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), text::kMaxTextFileBytes);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(text::readTextFile(over).has_value());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("over.ini"), std::string::npos) << err;
}
