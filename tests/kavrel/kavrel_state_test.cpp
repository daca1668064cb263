/*
 * Drives Kavrel's in-process state (mdlKavrel) against temporary homes. It covers finding and
 * saving the list file, installing downloaded definitions one at a time or as a drop, the 64-file
 * limit on a drop, the result codes and log lines of an install, the home-page addresses that are
 * passed to the desktop, and whether the viewer's own loader reads the saved list. The KavrelState
 * fixture owns a home folder and a separate source folder, and downloads() writes generated ghosts
 * into the source folder. TearDown resets the desktop opener, the error box and the ghost table,
 * since these are process-wide and would otherwise leak into the next test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

#include "kavrel_test_support.h"
#include "platform/shell.h"

using testing_support::TempHome;

namespace {

class KavrelState : public ::testing::Test {
 protected:
  // These three are global hooks and tables that every test shares, so each one is cleared even
  // when a test fails partway.
  void TearDown() override {
    platform::setDesktopOpener(nullptr);
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
  }
  // `count` definitions outside the home, as a user would drop them from a download folder.
  QStringList downloads(int count) {
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
      kavrelTest::GhostSpec g;
      // Names are padded to three digits, so i = 7 gives "d007" with sakura "ダウンロード7"; two columns
      // and one row give a 96 x 64 sheet.
      g.name = QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0'));
      g.sakura = QStringLiteral(u"ダウンロード%1").arg(i);
      g.seed = i;
      g.cols = 2;
      g.rows = 1;
      paths << kavrelTest::writeGhost(source, g);
    }
    return paths;
  }
  TempHome home;
  TempHome source;
};

}  // namespace

TEST_F(KavrelState, ListFileUnderEitherSpellingAndGhostTxtWhenNone) {
  // Before any list file exists, the list path falls back to "ghost.txt".
  mdlKavrel::SetProgramFolder(home.path());
  EXPECT_EQ(mdlKavrel::ListFilePath(), home.file("ghost.txt"));
  // Once a list file exists under the "Ghost.txt" spelling, ListFilePath follows the file that is
  // actually there.
  kavrelTest::copySamples(home, "Ghost.txt");
  EXPECT_EQ(mdlKavrel::ListFilePath(), home.file("Ghost.txt"));
  ASSERT_EQ(kavrelTest::loadHome(home), 3);
  // Disabling ghost 2 makes the save write its line commented out with "#", which the check below
  // looks for.
  mdlGhost::SetGhostEnabled(2, false);
  ASSERT_TRUE(mdlKavrel::SaveList());
  // The one file that was there is the one written; no second spelling appears.
  EXPECT_EQ(QDir(home.path()).entryList({"*.txt"}, QDir::Files), QStringList{"Ghost.txt"});
  // Saved lines end in CRLF and keep their paths with backslashes.
  EXPECT_TRUE(home.read("Ghost.txt").contains(u"#GHOST,もち子,,\"ghosts\\mochi\\mochi.txt\"\r\n"_qs));
}

TEST_F(KavrelState, AFreshHomeGetsGhostTxtOnFirstSave) {
  // A home with no list file loads no ghosts.
  ASSERT_EQ(kavrelTest::loadHome(home), 0);
  const QStringList files = downloads(1);
  // A result of 1 or more means the install succeeded.
  EXPECT_GE(mdlKavrel::InstallOne(files[0], false).result, 1);
  ASSERT_TRUE(mdlKavrel::SaveList());
  EXPECT_EQ(QDir(home.path()).entryList({"*.txt"}, QDir::Files), QStringList{"ghost.txt"});
  EXPECT_EQ(home.read("ghost.txt"),
            u"INSTALL,,FMO,\"Ghost\\\"\r\nGHOST,ダウンロード1,FMO,\"Ghost\\d001.txt\"\r\n\r\n/EOF\r\n"_qs);
}

// A drop of more than 64 files is refused as a whole: tooMany is set, nothing is installed, and
// the Ghost folder is not even created.
TEST_F(KavrelState, DropOf64InstallsAllAnd65None) {
  ASSERT_EQ(kavrelTest::loadHome(home), 0);
  const QStringList files = downloads(65);
  const mdlKavrel::DropOutcome refused = mdlKavrel::InstallDropped(files, false);
  EXPECT_TRUE(refused.tooMany);
  EXPECT_EQ(mdlGhost::GhostCount(), 0);
  EXPECT_FALSE(QDir(home.file("Ghost")).exists());

  std::vector<int> counts;
  // The callback receives the running count of installs, so its last value equals the number
  // installed.
  const mdlKavrel::DropOutcome done = mdlKavrel::InstallDropped(files.mid(0, 64), false, [&](int n) { counts.push_back(n); });
  EXPECT_FALSE(done.tooMany);
  EXPECT_EQ(done.installed, 64);
  EXPECT_EQ(mdlGhost::GhostCount(), 64);
  EXPECT_EQ(counts.back(), 64);
  // For each file the log holds the bracketed source path, followed by a line naming the sakura
  // and unyu with the install word.
  EXPECT_EQ(done.log[0], "[ " + files[0] + " ]");
  EXPECT_EQ(done.log[1], u"[ ダウンロード1 ＆ うにゅう ]ｲﾝｽﾄｰﾙ."_qs);
  // The sheet named by the definition is copied next to the installed definition.
  EXPECT_TRUE(QFileInfo::exists(home.file("Ghost/d064.txt")));
  EXPECT_TRUE(QFileInfo::exists(home.file("Ghost/d064.png")));
}

TEST_F(KavrelState, InstallResultsAndTheirLogLines) {
  ASSERT_EQ(kavrelTest::loadHome(home), 0);
  const QStringList files = downloads(1);
  ASSERT_EQ(mdlKavrel::InstallOne(files[0], false).result, 1);
  // FMO publishing is turned off first so that the overwrite below can show the choice is kept.
  mdlGhost::SetGhostPublish(1, false);

  // Installing the same file again without overwrite is refused with the result -1, which stands
  // for a file that already exists.
  const mdlKavrel::InstallStep again = mdlKavrel::InstallOne(files[0], false);
  EXPECT_EQ(again.result, -1);
  EXPECT_EQ(again.log.last(), u"・インストール失敗。既にファイルが存在します。\r\n"_qs);

  // Overwriting (Shift on a drop) reinstalls in place and keeps the FMO choice.
  const mdlKavrel::DropOutcome over = mdlKavrel::InstallDropped({files[0]}, true);
  EXPECT_EQ(over.installed, 1);
  EXPECT_EQ(mdlGhost::GhostCount(), 1);
  EXPECT_FALSE(mdlGhost::GetGhost(1).PublishInFMO);

  const QString junk = source.write("junk.txt", "no ghost here\n");
  // A file that defines no ghost fails with a result below 1 that is not -1, so callers can tell
  // it apart from the case of an existing file.
  const mdlKavrel::InstallStep failed = mdlKavrel::InstallOne(junk, false);
  EXPECT_LT(failed.result, 1);
  EXPECT_NE(failed.result, -1);
  EXPECT_EQ(failed.log.last(), u"・インストール失敗。ゴーストが定義されていません。\r\n"_qs);
  EXPECT_EQ(mdlGhost::GhostCount(), 1);
}

TEST_F(KavrelState, HomePageOpensOnlyWebAddresses) {
  QList<QUrl> opened;
  // The recorder replaces the real desktop opener, so no browser starts, and it reports success
  // for every address it gets.
  platform::setDesktopOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  mdlKavrel::SetProgramFolder(home.path());
  // Names that exist in the suite folder must not turn a refused address into a local file.
  home.write("http.sh", "#!/bin/sh\n");
  home.write("https:evil.desktop", "[Desktop Entry]\n");
  QDir().mkpath(home.file("http"));
  struct Case {
    QString url;
    QString opens;  // the address the desktop is handed; empty: refused
  };
  const Case cases[] = {
      {"http://example.org/kiri/", "http://example.org/kiri/"},
      {"https://example.org/", "https://example.org/"},
      {"HTTP://Example.org/a", "http://example.org/a"},
      {u"http://例え.jp/パス"_qs, u"http://例え.jp/パス"_qs},
      {"https://c.example/?a=\"b\"&c", "https://c.example/?a=\"b\"&c"},
      {"www.example.org", ""},
      {"http.sh", ""},
      {"http/../../../../etc/passwd", ""},
      {"https:evil.desktop", ""},
      {"http:evil.example", ""},
      {"http://", ""},
      {"http:///etc/passwd", ""},
      {"http:\\\\evil.example\\x", ""},
      {"file:///etc/passwd", ""},
      {"/usr/bin/xterm", ""},
      {"javascript:alert(1)", ""},
      {"http://a b.example/", ""},
      {"http", ""},
  };
  for (const Case& c : cases) {
    opened.clear();
    // The return value must match whether the address was passed on, and each accepted address
    // must be opened exactly once.
    EXPECT_EQ(mdlKavrel::OpenHomePage(c.url), !c.opens.isEmpty()) << c.url.toStdString();
    ASSERT_EQ(opened.size(), c.opens.isEmpty() ? 0 : 1) << c.url.toStdString();
    if (!c.opens.isEmpty()) {
      // The expected value goes through QUrl as well, so both sides are compared after the same
      // normalisation; the address handed on must also never be a local file.
      EXPECT_EQ(opened[0], QUrl(c.opens)) << c.url.toStdString();
      EXPECT_FALSE(opened[0].isLocalFile()) << c.url.toStdString();
    }
  }
}

TEST_F(KavrelState, TheViewerReadsTheListKavrelSaved) {
  ASSERT_EQ(kavrelTest::loadHome(home), 0);
  ASSERT_GE(mdlKavrel::InstallOne(downloads(1)[0], false).result, 1);
  ASSERT_TRUE(mdlKavrel::SaveList());
  // The viewer's own table: its built-in ghost first, then the list.
  mdlGhost::SetGhostTableOptions({});
  ASSERT_EQ(mdlGhostList::LoadGhostList(home.file("ghost.txt")), 2);
  const mdlGhost::GhostRecord g = mdlGhost::GetGhost(2);
  EXPECT_EQ(g.SakuraName, u"ダウンロード1"_qs);
  EXPECT_TRUE(g.Enabled);
  EXPECT_TRUE(g.PublishInFMO);
  EXPECT_EQ(mdlGhost::ResolveSurface(2, 0, 1), 1);
  EXPECT_TRUE(QFileInfo::exists(g.SurfaceFilePath));
}
