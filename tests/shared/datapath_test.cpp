/*
 * Covers the text:: path helpers, which convert between backslash-separated data paths and local
 * slash paths under a home folder. It also covers finding a file on disk when the path's letter
 * case differs from the real names.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "shared/datapath.h"
#include "test_support.h"

using testing_support::TempHome;

TEST(DataPath, JoinAndSplit) {
  // Backslashes become slashes before joining. An absolute data path ignores the home folder, so
  // "/abs/b.txt" comes back unchanged.
  EXPECT_EQ(text::joinDataPath(QStringLiteral("/h/"), u"Ghost\\a\\b.txt"), QStringLiteral("/h/Ghost/a/b.txt"));
  EXPECT_EQ(text::joinDataPath(QStringLiteral("/h/"), u"Ghost/b.txt"), QStringLiteral("/h/Ghost/b.txt"));
  EXPECT_EQ(text::joinDataPath(QStringLiteral("/h/"), u"/abs/b.txt"), QStringLiteral("/abs/b.txt"));
  EXPECT_EQ(text::folderOf(u"/h/Ghost\\b.txt"), QStringLiteral("/h/Ghost/"));
  EXPECT_EQ(text::folderOf(u"b.txt"), QString());
  EXPECT_EQ(text::fileNameOf(u"/h/Ghost\\b.txt"), QStringLiteral("b.txt"));
  // dataPathFor reverses joinDataPath: a path under the home comes back relative and with
  // backslashes. A path outside it is returned as given.
  EXPECT_EQ(text::dataPathFor(QStringLiteral("/h/"), QStringLiteral("/h/Ghost/b.txt")), QStringLiteral("Ghost\\b.txt"));
  EXPECT_EQ(text::dataPathFor(QStringLiteral("/h/"), QStringLiteral("/other/b.txt")), QStringLiteral("/other/b.txt"));
}

TEST(DataPath, FindsFilesWithoutRegardToCase) {
  TempHome home;
  home.write(QStringLiteral("Ghost/Sakura/Surface.PNG"), QStringLiteral("x"));
  const QString want = home.file(QStringLiteral("Ghost/Sakura/Surface.PNG"));
  // The lookup returns the spelling actually on disk, "Ghost/Sakura/Surface.PNG", even though
  // every part was asked for in another case.
  EXPECT_EQ(text::findFile(home.file(QStringLiteral("ghost/SAKURA/surface.png"))), want);
  EXPECT_EQ(text::findFile(want), want);
  EXPECT_TRUE(text::findFile(home.file(QStringLiteral("ghost/sakura/missing.png"))).isEmpty());
  // findFile wants a regular file, while findExisting also accepts the folder.
  EXPECT_TRUE(text::findFile(home.file(QStringLiteral("ghost/sakura"))).isEmpty());  // a folder is no file
  EXPECT_FALSE(text::findExisting(home.file(QStringLiteral("ghost/sakura"))).isEmpty());
  EXPECT_TRUE(text::findFile(QString()).isEmpty());
}

TEST(DataPath, SamePathNoCase) {
  // Letter case and a doubled slash are both ignored, but a different file name still differs.
  EXPECT_TRUE(text::samePathNoCase(QStringLiteral("/a/B/c.txt"), QStringLiteral("/A/b//C.TXT")));
  EXPECT_FALSE(text::samePathNoCase(QStringLiteral("/a/b.txt"), QStringLiteral("/a/c.txt")));
}
