/*
 * Runs ghost definition files through InstallDroppedGhosts against a temporary suite folder, and
 * checks the copied files, the saved ghost list, the report talk and the host hooks it calls. Each
 * test's fixture loads an empty list, clears the script queue and counts hook calls. drop() runs
 * one install and then moves the viewer's own queued talks into talks, so a test sees only what
 * that call queued. The cases cover a two-ghost install, a file clash with and without Shift, the
 * limit on how many files a drop may hold, non-ghost and missing files, load warnings, picking
 * local files out of a drop, a linked ghost folder and a list held by another process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <vector>

#include "pelorin/ghosts/install_drop.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "queue_test_support.h"
#include "test_support.h"

using testing_support::fixture;
using testing_support::TempHome;

namespace {

// Opening of an install report; the exact-match expectations below append to it.
const QString kReportStart = QStringLiteral(u"\\t\\u\\s[10]\\h\\s[6]インストール作業報告です。\\w8\\w8");
// Closing of a report in which no ghost was installed; refused drops are checked to end with it.
const QString kFailedEnd = QStringLiteral(u"\\h\\n\\s[9]\\w8インストールに失敗しました‥‥。\\w8\\e");

// Wraps a UTF-16 literal as a QString so that pieces of an expected report can be joined with
// operator+.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Gives an empty array when the file cannot be opened, so a missing copy compares unequal to a
// fixture file that has content.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh suite folder, a folder for drop sources and hooks that only record calls;
// the counters add up over several drops within one test.
class InstallDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Options are reset before the list is loaded so every test starts from the same table;
    // TearDown resets the table again.
    mdlGhost::SetGhostTableOptions({});
    // A do-nothing error box keeps list load errors from opening a dialog during the test;
    // TearDown removes it.
    mdlGhostList::SetErrorBox([](const QString&, const QString&) {});
    // The viewer starts with an empty suite folder: no list file yet.
    mdlGhostList::LoadGhostList(home.file("ghost.txt"));
    // Emptied so that takeQueued in drop() returns only talks queued during this test.
    mdlSSTP::scriptQueue().Reset();
    hooks.refreshFmo = [this] { ++refreshes; };
    hooks.clearSurfaceCache = [this] { ++flushes; };
    // Calls are logged in order; a finished drop, refused or not, is expected to leave exactly
    // {true, false}.
    hooks.setBusyPointer = [this](bool busy) { pointer.push_back(busy); };
  }
  void TearDown() override {
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
  }

  // A copy of a fixture ghost in a folder of its own, as a user would drop it.
  QString dropCopy(const QString& folder, const QString& fixtureName) {
    // Files are copied one by one from the fixture folder. The returned path assumes the
    // definition file is named after the fixture, so two calls with different folders give the
    // same file name from two places.
    const QString dir = drops.path() + folder + QLatin1Char('/');
    QDir().mkpath(dir);
    for (const QString& name : QDir(fixture("ghosts/" + fixtureName)).entryList(QDir::Files))
      QFile::copy(fixture("ghosts/" + fixtureName + "/" + name), dir + name);
    return dir + fixtureName + ".txt";
  }

  mdlGhostDrop::InstallResult drop(const QStringList& paths, bool shift) {
    // Only talks flagged as the viewer's own are kept; other queued scripts are taken out of the
    // queue and discarded.
    const mdlGhostDrop::InstallResult result = mdlGhostDrop::InstallDroppedGhosts(paths, shift, hooks);
    for (const queue_testing::Queued& q : queue_testing::takeQueued())
      if (q.own) talks.push_back(q.script);
    return result;
  }

  // home is the suite folder the install writes into; drops holds files built to be dropped.
  TempHome home;
  TempHome drops;
  mdlGhostDrop::InstallHooks hooks;
  std::vector<QString> talks;
  std::vector<bool> pointer;
  int refreshes = 0;
  int flushes = 0;
};

TEST_F(InstallDrop, TwoDefinitionsAreCopiedListedAndReported) {
  const QString kiri = fixture("ghosts/kiri/kiri.txt");
  const QString mochi = fixture("ghosts/mochi/mochi.txt");
  // Files are dropped straight from the fixture folder, so the report quotes their fixture paths.
  const auto result = drop({kiri, mochi}, false);

  EXPECT_EQ(result.installed, 2);
  for (const char* name : {"kiri.txt", "kiri.png", "mochi.txt", "mochi.bmp"})
    EXPECT_EQ(home.readBytes(QStringLiteral("Ghost/") + name), bytesOf(fixture(QStringLiteral("ghosts/") +
                                                                                QString(name).section('.', 0, 0) + "/" + name)))
        << name;
  // The saved list has one INSTALL line for the install folder, one GHOST line per new ghost in
  // drop order and the end marker, all with CRLF line ends.
  EXPECT_EQ(home.read("ghost.txt"), QStringLiteral(u"INSTALL,,FMO,\"Ghost\\\"\r\n"
                                                   u"GHOST,霧島キリ,FMO,\"Ghost\\kiri.txt\"\r\n"
                                                   u"GHOST,もち子,FMO,\"Ghost\\mochi.txt\"\r\n"
                                                   u"\r\n/EOF\r\n"));

  // Per file: its path, a confirmation by both names and the install line; then, per ghost, its
  // names, author, home page and description; and finally the count, here 2.
  const QString expected =
      kReportStart + S(u"\\h\\n\\s[6]ファイル\\n\\_q[") + kiri + S(u"]\\_q\\w9\\n"
      u"\\h\\s[0]ゴースト\\C霧島キリ\\C確認。\\w9\\n\\u\\C霧島キリ\\C。\\w4\\n\\h\\w8インストール。\\w9\\n") +
      S(u"\\h\\n\\s[6]ファイル\\n\\_q[") + mochi + S(u"]\\_q\\w9\\n"
      u"\\h\\s[0]ゴースト\\Cもち子\\C確認。\\w9\\n\\u\\Cもち子\\C。\\w4\\n\\h\\w8インストール。\\w9\\n"
      u"\\h\\nインストールしたゴーストは‥‥\\w4\\w8"
      u"\\G[霧島キリ,ぽこ]\\x\\w8\\h(霧島キリ)\\w8\\w8\\u(ぽこ)\\w8\\h\\n"
      u"\\h\\n by きりしま工房\\w8\\h\\n・\\_qhttp://example.org/kiri/\\_q\\w8"
      u"\\w8\\w8\\u\\n\\n\\h\\n\\n霧の丘に住む女の子キリと, まるい相棒のたぬきぽこ。\\w8\\w8\\w8"
      u"\\G[もち子,だいふく]\\x\\w8\\h(もち子)\\w8\\w8\\u(だいふく)\\w8\\h\\n\\w8\\w8"
      u"\\h\\G\\s[6]\\w8‥‥\\w8以上、\\w4\\h\\n\\s[0]\\B2\\B体のゴーストをインストールしました。\\w8\\e");
  EXPECT_EQ(result.report, expected);
  // The report is queued as exactly one own talk, identical to the returned text.
  ASSERT_EQ(talks.size(), 1u);
  EXPECT_EQ(talks[0], expected);
  // Two ghosts in one drop cause one refresh and one flush, not one per ghost.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(pointer, (std::vector<bool>{true, false}));
}

TEST_F(InstallDrop, ExistingFileIsReportedAndShiftReplacesIt) {
  const QString kiri = dropCopy("first", "kiri");
  ASSERT_EQ(drop({kiri}, false).installed, 1);
  // A refused drop of an empty list still leaves GhostCount at 1, so the first installed ghost
  // sits at index 2; the Shift install below must keep it there.
  const int index = 2;
  ASSERT_EQ(mdlGhost::GetGhost(index).SakuraName, QStringLiteral(u"霧島キリ"));

  // The same file name dropped again, from elsewhere and changed meanwhile.
  const QString again = dropCopy("second", "kiri");
  // Removed so the next expectations can tell whether a refused drop saves the list again.
  QFile::remove(home.file("ghost.txt"));
  const auto refused = drop({again}, false);
  EXPECT_EQ(refused.installed, 0);
  EXPECT_TRUE(refused.report.endsWith(QStringLiteral(u"\\h\\s[9]既にファイルが存在。\\w9\\n") + kFailedEnd)) << refused.report.toStdString();
  EXPECT_FALSE(QFileInfo::exists(home.file("ghost.txt"))) << "nothing installed, nothing saved";
  // Still 1 from the first install: the refused drop did not refresh.
  EXPECT_EQ(refreshes, 1);

  // Held Shift: the copies are replaced and the ghost keeps its place.
  home.writeBytes("Ghost/kiri.png", "broken");
  const auto replaced = drop({again}, true);
  EXPECT_EQ(replaced.installed, 1);
  EXPECT_TRUE(replaced.report.contains(QStringLiteral(u"\\h\\w8インストール。\\w9\\n")));
  EXPECT_TRUE(replaced.report.contains(QStringLiteral(u"\\B1\\B体のゴーストをインストールしました。")));
  EXPECT_EQ(home.readBytes("Ghost/kiri.png"), bytesOf(fixture("ghosts/kiri/kiri.png")));
  // The count stays at 2, so the same ghost dropped with Shift gets no second entry.
  EXPECT_EQ(mdlGhost::GhostCount(), 2);
  EXPECT_EQ(mdlGhost::GetGhost(index).SakuraName, QStringLiteral(u"霧島キリ"));
  EXPECT_TRUE(QFileInfo::exists(home.file("ghost.txt")));
  EXPECT_EQ(refreshes, 2);
}

TEST_F(InstallDrop, SeventeenFilesInstallNothing) {
  QStringList paths;
  // Seventeen paths exceed the limit, so the drop is refused with a single warning talk, nothing
  // is copied or listed, and the busy pointer is still set and cleared.
  for (int i = 0; i < 17; ++i) paths << fixture("ghosts/kiri/kiri.txt");
  const auto result = drop(paths, false);
  EXPECT_EQ(result.installed, 0);
  ASSERT_EQ(talks.size(), 1u);
  EXPECT_EQ(talks[0], QStringLiteral(u"\\t\\h\\s[2]わわっ。\\w8\\w8\\s[8]ファイルの数が多すぎます。\\w4\\w8\\uファイルは１６個までで頼むで。\\e"));
  EXPECT_FALSE(QFileInfo::exists(home.file("Ghost/kiri.txt")));
  EXPECT_FALSE(QFileInfo::exists(home.file("ghost.txt")));
  // 1 is the count before any install, as in the other tests.
  EXPECT_EQ(mdlGhost::GhostCount(), 1);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(pointer, (std::vector<bool>{true, false}));

  paths.removeLast();  // sixteen are still taken
  // Sixteen copies of one path are accepted and give one installed ghost.
  EXPECT_EQ(drop(paths, false).installed, 1);
}

TEST_F(InstallDrop, FilesThatAreNoGhostsAreReportedAsSuch) {
  // A backslash in a name is doubled so that the talk shows it as it is.
  const QString notes = drops.write(QStringLiteral(u"memo\\-.txt"), QStringLiteral(u"ただのメモです。\n"));
  const QString missing = drops.file("gone.txt");
  // A text file without a ghost header and a path that does not exist each get the same not-found
  // line; with nothing installed the report ends as failed.
  const auto result = drop({notes, missing}, false);
  EXPECT_EQ(result.installed, 0);
  // Expected form of the first path in the report.
  QString doubled = notes;
  doubled.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  EXPECT_EQ(result.report, kReportStart + S(u"\\h\\n\\s[6]ファイル\\n\\_q[") + doubled +
                               S(u"]\\_q\\w9\\n\\h\\s[9]ゴースト発見できず。\\w9\\n\\h\\n\\s[6]ファイル\\n\\_q[") + missing +
                               S(u"]\\_q\\w9\\n\\h\\s[9]ゴースト発見できず。\\w9\\n") + kFailedEnd);
  // Nothing installed means no list is written and neither the refresh nor the flush hook runs.
  EXPECT_FALSE(QFileInfo::exists(home.file("ghost.txt")));
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(flushes, 0);
}

TEST_F(InstallDrop, LoadProblemsAreToldLineByLine) {
  // The definition names no surface 0 or 10 and a surface file that is not there. The ghost still
  // installs, but its confirmation shows a surprised line and one bullet per problem.
  const QString ruz = drops.write("ruz/ruz.txt", QStringLiteral(u"PLG3:Pelorin-Ghost for Ver.3\n"
                                                                u"sakura=ruz\nunyu=くろ\nsurfacefile=nowhere.png\n"
                                                                u"inform=\\e終わり\\-です\n/EOF\n"));
  const auto result = drop({ruz}, false);
  ASSERT_EQ(result.installed, 1);
  EXPECT_TRUE(result.report.contains(
      QStringLiteral(u"\\h\\s[0]ゴースト\\Cruz\\C確認。\\w9\\n\\h\\s[2]えっ！？\\w9\\n\\u\\Cruz\\C。\\w4\\n"
                     u"\\h\\s[9][ruz]\\w4\\n・\\\\s[0]または\\\\s[10]が存在せず\\w4\\n・サーフィスファイルなし\\w4\\n"
                     u"\\h\\w8インストール。\\w9\\n")))
      << result.report.toStdString();
  // The ghost's own text cannot end the talk or the viewer.
  EXPECT_TRUE(result.report.contains(QStringLiteral(u"\\h\\n\\n終わりです\\w8")));
  // The definition is copied despite its problems.
  EXPECT_TRUE(QFileInfo::exists(home.file("Ghost/ruz.txt")));
}

TEST_F(InstallDrop, OnlyLocalFilesOfADropAreTaken) {
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl("http://example.org/b.txt"), QUrl::fromLocalFile("/tmp/c d.txt")});
  // File URLs come back as local paths in their order, a space included, and the web URL is
  // skipped.
  EXPECT_EQ(mdlGhostDrop::DroppedFiles(&files), (QStringList{"/tmp/a.txt", "/tmp/c d.txt"}));

  QMimeData web;
  web.setUrls({QUrl("http://example.org/b.txt")});
  // No value at all, rather than an empty list, when nothing local is dropped, when the data holds
  // only text, or for a null pointer.
  EXPECT_FALSE(mdlGhostDrop::DroppedFiles(&web).has_value());
  QMimeData plain;
  plain.setText("kiri.txt");
  EXPECT_FALSE(mdlGhostDrop::DroppedFiles(&plain).has_value());
  EXPECT_FALSE(mdlGhostDrop::DroppedFiles(nullptr).has_value());
}

}  // namespace

// A ghost folder that is a link out of the suite folder takes no copy: the drop fails as a
// copy that cannot be made does, and nothing appears where the link leads.
TEST_F(InstallDrop, AGhostFolderLinkedOutOfTheSuiteTakesNothing) {
  TempHome outside;
  // Ghost inside the suite is a link to another folder. Shift is held so that no clash refusal can
  // hide the copy failure.
  ASSERT_TRUE(QFile::link(outside.path(), home.file("Ghost")));
  // Stderr is captured to check that the failure is reported there with the Ghost folder named.
  testing::internal::CaptureStderr();
  const auto result = drop({fixture("ghosts/kiri/kiri.txt")}, true);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result.installed, 0);
  // The folder the link leads to stays empty.
  EXPECT_TRUE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_NE(err.find("Ghost"), std::string::npos) << err;
  // No ghost was added to the table.
  EXPECT_EQ(mdlGhost::GhostCount(), 1);
}
namespace {

// Kavrel itself, running on the same folder, holds the list while the viewer gets a drop.
TEST_F(InstallDrop, WhileKavrelEditsTheListNothingIsInstalled) {
  // The started program gets a runtime folder of its own and the offscreen platform, so it runs
  // without a display.
  TempHome runtime;
  QProcess kavrel;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  kavrel.setProcessEnvironment(env);
  // Given the same suite folder as home, so it takes the list lock that the viewer checks.
  kavrel.start(QStringLiteral(TEST_BIN_DIR "/kavrel"), {QStringLiteral("--home"), home.path()});
  ASSERT_TRUE(kavrel.waitForStarted(10000));
  const QString lock = home.file(".ghost-list.lock");
  // Waits up to 20 s until the lock file starts with the child's PID and a newline, that is, until
  // the child holds the list.
  ASSERT_TRUE(QTest::qWaitFor([&] { return home.readBytes(".ghost-list.lock").startsWith(QByteArray::number(kavrel.processId()) + '\n'); },
                              20000));

  const auto refused = drop({fixture("ghosts/kiri/kiri.txt")}, false);
  // With the lock held, nothing is copied and no list is written, and one talk names the holder
  // with its PID and ends the script.
  EXPECT_TRUE(refused.listBusy);
  EXPECT_EQ(refused.installed, 0);
  EXPECT_FALSE(QFileInfo::exists(home.file("ghost.txt")));
  EXPECT_FALSE(QFileInfo::exists(home.file("Ghost/kiri.txt")));
  ASSERT_EQ(talks.size(), 1u);
  EXPECT_TRUE(talks[0].contains(QStringLiteral("kavrel (PID %1)").arg(kavrel.processId()))) << talks[0].toStdString();
  EXPECT_TRUE(talks[0].endsWith(QStringLiteral("\\e")));
  EXPECT_EQ(refreshes, 0);

  // The child must end with code 0 and remove its lock; the same drop then installs and leaves no
  // lock behind.
  kavrel.terminate();
  ASSERT_TRUE(kavrel.waitForFinished(20000));
  EXPECT_EQ(kavrel.exitCode(), 0) << kavrel.readAllStandardError().toStdString();
  EXPECT_FALSE(QFileInfo::exists(lock));
  // Once Kavrel has ended, the same drop goes in.
  EXPECT_EQ(drop({fixture("ghosts/kiri/kiri.txt")}, false).installed, 1);
  EXPECT_TRUE(QFileInfo::exists(home.file("ghost.txt")));
  EXPECT_FALSE(QFileInfo::exists(lock));
}

}  // namespace
