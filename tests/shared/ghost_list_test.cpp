/*
 * Checks the list layer: LoadGhostList reads a list of INSTALL and GHOST records, loads each named
 * definition into the mdlGhost table, and returns the table's count, or 0 with one error box when
 * the list is malformed. SaveGhostList writes the list back with CRLF lines and refuses after a
 * failed load. InstallGhostDefinition copies a definition and its surface file under the list
 * folder and registers it. Definitions that cannot be read are kept as missing lines, and both
 * saving and the error report reuse them. The fixture selects the viewer options, which keep the
 * built-in ghost, and collects each error box as "title|text". TearDown resets the shared global
 * table.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <functional>
#include <vector>

#include "save_targets.h"
#include "shared/datapath.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "test_support.h"

using namespace mdlGhostList;
using mdlGhost::GetGhost;
using mdlGhost::GhostCount;
using mdlGhost::GhostTableOptions;
using testing_support::TempHome;

namespace {

// Default options, which keep the built-in ghost at index 1.
const GhostTableOptions kViewerTable{};
// No built-in ghost, unknown dates marked, read errors reported.
const GhostTableOptions kManagerTable{false, true, true};

QString definition(const QString& sakura, const QString& extra = QString()) {
  // Both names plus surfaces 0 to 11 make a definition without error flags, and extra is appended
  // after them.
  return QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\nsakura=") + sakura + QStringLiteral("\nunyu=うにゅう\n0-11:*\n") + extra;
}

class GhostList : public ::testing::Test {
 protected:
  void SetUp() override {
    mdlGhost::SetGhostTableOptions(kViewerTable);
    // Error boxes are recorded as "title|text" so tests can compare them with kBox.
    SetErrorBox([this](const QString& text, const QString& title) { boxes.push_back(title + QLatin1Char('|') + text); });
  }
  void TearDown() override {
    SetErrorBox(nullptr);
    mdlGhost::SetGhostTableOptions(kViewerTable);
    mdlGhost::ResetGhostTable();
  }
  // Writes the list into the home folder and returns its path.
  QString list(const QString& text) { return home.write(QStringLiteral("ghost.txt"), text); }
  QString saved() { return home.read(QStringLiteral("ghost.txt")); }

  TempHome home;
  std::vector<QString> boxes;
};

// The title and text of the error box a malformed list raises.
const QString kBox = QStringLiteral("PLG-LOADER|ゴースト設定ファイルでのエラーです。");

TEST_F(GhostList, ReadsAndWritesTheExampleFile) {
  home.write(QStringLiteral("Ghost/PLG_sakura/sakura.txt"), definition(QStringLiteral("さくら")));
  home.write(QStringLiteral("Ghost/paruru.txt"), definition(QStringLiteral("ぱるる")));
  // The INSTALL record gives PrivDir, FMO and the install folder. Each GHOST record gives a list
  // name, flags and a definition path that uses backslashes and is relative to the list folder.
  // #GHOST entries are loaded but disabled, and an entry whose file is missing becomes a missing
  // line.
  const QString text = QStringLiteral(
      "INSTALL,PrivDir,FMO,\"Ghost\\\"\n"
      "GHOST,さくら,FMO,\"Ghost\\PLG_sakura\\sakura.txt\"\n"
      "#GHOST,ぱるる,,\"Ghost\\paruru.txt\"\n"
      "GHOST,(存在しないファイル),Fmo,\"Ghost\\old.txt\"\n"
      "\n"
      "/EOF\n");
  // Count 3: the built-in ghost plus the two readable definitions.
  ASSERT_EQ(LoadGhostList(list(text)), 3);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ListPath(), home.file(QStringLiteral("ghost.txt")));
  EXPECT_EQ(ListFolder(), home.path());

  const mdlGhost::GhostRecord s = GetGhost(2);
  EXPECT_EQ(s.ListName, QStringLiteral("さくら"));
  EXPECT_TRUE(s.Enabled);
  EXPECT_TRUE(s.PublishInFMO);
  // The stored path is absolute, with the backslashes turned into folder separators.
  EXPECT_EQ(s.DefinitionPath, home.file(QStringLiteral("Ghost/PLG_sakura/sakura.txt")));
  const mdlGhost::GhostRecord p = GetGhost(3);
  EXPECT_EQ(p.ListName, QStringLiteral("ぱるる"));
  EXPECT_FALSE(p.Enabled);
  EXPECT_FALSE(p.PublishInFMO);

  const InstallSettings is = GetInstallSettings();
  EXPECT_EQ(is.Folder, QStringLiteral("Ghost"));
  EXPECT_TRUE(is.PrivDir);
  EXPECT_TRUE(is.FmoDefault);

  // Missing paths are reported as written in the list.
  EXPECT_EQ(mdlGhost::MissingReport(), QStringLiteral("[存在しない定義ファイル]\r\n・Ghost\\old.txt\r\n"));
  EXPECT_TRUE(mdlGhost::GhostErrorReport(-1).startsWith(mdlGhost::MissingReport()));

  ASSERT_TRUE(SaveGhostList());
  // Saving reproduces the file, missing line included, with every line ended by CRLF.
  EXPECT_EQ(saved(), QString(text).replace(QLatin1String("\n"), QLatin1String("\r\n")));
}

TEST_F(GhostList, MissingDefinitionsComeBackAsActiveMissingLines) {
  home.write(QStringLiteral("a.txt"), definition(QStringLiteral("A")));
  // The paths are trimmed of spaces and quotes, and the flags are read case-insensitively.
  list(QStringLiteral("#GHOST,ぱるる,fmo,\" Ghost\\gone.txt \"\nGHOST,A,,a.txt\n#GHOST,x,FMO lite,sub\\none.txt\n"));
  ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 2);
  EXPECT_EQ(mdlGhost::MissingReport(), QStringLiteral("[存在しない定義ファイル]\r\n・Ghost\\gone.txt\r\n・sub\\none.txt\r\n"));
  ASSERT_TRUE(SaveGhostList());
  // Missing entries are written after the loaded ones, active and under the placeholder name, with
  // flags written as Fmo or Fmo Lite. A default INSTALL line is added when the list had none.
  EXPECT_EQ(saved(), QStringLiteral("INSTALL,,FMO,\"Ghost\\\"\r\n"
                                    "GHOST,A,,\"a.txt\"\r\n"
                                    "GHOST,(存在しないファイル),Fmo,\"Ghost\\gone.txt\"\r\n"
                                    "GHOST,(存在しないファイル),Fmo Lite,\"sub\\none.txt\"\r\n"
                                    "\r\n"
                                    "/EOF\r\n"));
  // Reading it again keeps them as they are.
  LoadGhostList(home.file(QStringLiteral("ghost.txt")));
  const QString first = saved();
  SaveGhostList();
  // A second load and save gives the same bytes.
  EXPECT_EQ(saved(), first);
}

// Found by fuzzing: a missing definition whose flags held a comma (or whose path held a double
// quote) was written back as a line of other fields, and every record after it shifted.
TEST_F(GhostList, MissingLinesReadBackAsTheSameFields) {
  // Each list has a missing entry whose fields need care: a quoted comma in the flags, a quote in
  // the path, and a space before FMO.
  home.write(QStringLiteral("a.txt"), definition(QStringLiteral("A")));
  const QString cases[] = {
      QStringLiteral("GHOST,name,\",MOghosts\\kiri\\kiri.txt\",gone.txt\nGHOST,A,,a.txt\n"),
      QStringLiteral("GHOST,name,FMO,gone\"quoted.txt\nGHOST,A,,a.txt\n"),
      QStringLiteral("GHOST,name, FMO,gone.txt\nGHOST,A,,a.txt\n"),
  };
  for (const QString& c : cases) {
    list(c);
    ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 2) << c.toStdString();
    // After the save and reload, the missing lines must match exactly and ghost A must still be at
    // index 2.
    const QString missing = mdlGhost::MissingLines();
    ASSERT_TRUE(SaveGhostList());
    ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 2) << saved().toStdString();
    EXPECT_EQ(GetGhost(2).ListName, QStringLiteral("A"));
    EXPECT_EQ(mdlGhost::MissingLines(), missing) << saved().toStdString();
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(GhostList, InstallSettingsAreReadAndNormalised) {
  struct Case {
    // The list text uses backslashes; an empty string means the list has no INSTALL line.
    QString install;  // the INSTALL record, empty for none
    QString folder;   // as GetInstallSettings gives it
    bool privDir;
    bool fmo;
    QString written;  // first line as saved
  };
  // Without INSTALL the folder is Ghost and FMO is on. PrivDir and FMO ignore case, and other
  // values give false. The folder is trimmed, stripped of separators and turned into a single
  // name. A name made only of dots, or a blank one, becomes empty. A saved folder gets a trailing
  // backslash unless it is empty.
  const std::vector<Case> cases = {
      {QString(), QStringLiteral("Ghost"), false, true, QStringLiteral("INSTALL,,FMO,\"Ghost\\\"")},
      {QStringLiteral("INSTALL,privdir,,\"\\\""), QString(), true, false, QStringLiteral("INSTALL,PrivDir,,\"\"")},
      {QStringLiteral("INSTALL,,fmo, My Ghosts "), QStringLiteral("My Ghosts"), false, true,
       QStringLiteral("INSTALL,,FMO,\"My Ghosts\\\"")},
      // One folder name directly under the list folder, whatever the file says.
      {QStringLiteral("INSTALL,x,y,\"a\\b\\\""), QStringLiteral("ab"), false, false, QStringLiteral("INSTALL,,,\"ab\\\"")},
      {QStringLiteral("INSTALL,,FMO,\"..\\..\\outside\\\""), QStringLiteral("....outside"), false, true,
       QStringLiteral("INSTALL,,FMO,\"....outside\\\"")},
      {QStringLiteral("INSTALL,,FMO,\"/tmp/elsewhere/\""), QStringLiteral("tmpelsewhere"), false, true,
       QStringLiteral("INSTALL,,FMO,\"tmpelsewhere\\\"")},
      {QStringLiteral("INSTALL,,FMO,\"..\\\""), QString(), false, true, QStringLiteral("INSTALL,,FMO,\"\"")},
      {QStringLiteral("INSTALL,,FMO,\" . \""), QString(), false, true, QStringLiteral("INSTALL,,FMO,\"\"")},
  };
  for (const Case& c : cases) {
    LoadGhostList(list(c.install + QStringLiteral("\n/EOF\n")));
    const InstallSettings s = GetInstallSettings();
    EXPECT_EQ(s.Folder, c.folder) << c.install.toStdString();
    EXPECT_EQ(s.PrivDir, c.privDir) << c.install.toStdString();
    EXPECT_EQ(s.FmoDefault, c.fmo) << c.install.toStdString();
    ASSERT_TRUE(SaveGhostList());
    EXPECT_EQ(saved().section(QStringLiteral("\r\n"), 0, 0), c.written);
  }
  // SetInstallSettings normalises the folder in the same way as reading it.
  SetInstallSettings(QStringLiteral("\\"), true, true);
  EXPECT_EQ(GetInstallSettings().Folder, QString());
  SetInstallSettings(QStringLiteral(" Other "), false, false);
  EXPECT_EQ(GetInstallSettings().Folder, QStringLiteral("Other"));
  SetInstallSettings(QStringLiteral("../up"), false, false);
  EXPECT_EQ(GetInstallSettings().Folder, QStringLiteral("..up"));
  // A new reading starts from the defaults again.
  LoadGhostList(list(QStringLiteral("/EOF\n")));
  EXPECT_EQ(GetInstallSettings().Folder, QStringLiteral("Ghost"));
  EXPECT_TRUE(GetInstallSettings().FmoDefault);
}

// Each list cuts a record short: a GHOST or #GHOST with too few fields, or an INSTALL without its
// folder.
TEST_F(GhostList, RecordsCutShortShowTheErrorBox) {
  home.write(QStringLiteral("a.txt"), definition(QStringLiteral("A")));
  const std::vector<QString> texts = {
      QStringLiteral("GHOST,A,,a.txt\nGHOST,B"),
      QStringLiteral("GHOST,A,,a.txt\nGHOST"),
      QStringLiteral("GHOST,A,,a.txt\n#GHOST,B,\n"),
      QStringLiteral("INSTALL,PrivDir"),
  };
  for (const QString& t : texts) {
    boxes.clear();
    // The whole load fails with exactly one box, and the table keeps only the built-in ghost.
    EXPECT_EQ(LoadGhostList(list(t)), 0) << t.toStdString();
    EXPECT_EQ(boxes, std::vector<QString>{kBox}) << t.toStdString();
    EXPECT_EQ(GhostCount(), 1);
    EXPECT_EQ(GetGhost(1).SakuraName, QStringLiteral("ＰＬたん"));
  }
  boxes.clear();
  // An unreadable list also gives one box.
  EXPECT_EQ(LoadGhostList(QStringLiteral("/proc/self/mem")), 0);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(GhostList, ListThatFailedToLoadIsNotSavedOver) {
  home.write(QStringLiteral("a.txt"), definition(QStringLiteral("A")));
  const QString path = list(QStringLiteral("GHOST,A,,a.txt\nGHOST,B"));
  const QByteArray before = home.readBytes(QStringLiteral("ghost.txt"));
  EXPECT_EQ(LoadGhostList(path), 0);
  // Saving the built-in entries alone would lose ghost A.
  EXPECT_FALSE(SaveGhostList());
  // The refused save leaves the file's bytes untouched.
  EXPECT_EQ(home.readBytes(QStringLiteral("ghost.txt")), before);
  // Once the file reads again, saving works again.
  list(QStringLiteral("GHOST,A,,a.txt\n"));
  // A successful load lets SaveGhostList write again.
  EXPECT_EQ(LoadGhostList(path), 2);
  EXPECT_TRUE(SaveGhostList());
  EXPECT_TRUE(saved().contains(QStringLiteral("GHOST,A,,\"a.txt\"")));
}

TEST_F(GhostList, ListWithoutFileGivesTheBuiltInEntries) {
  // A list that does not exist is no error: the table holds just the built-in ghost and ListPath
  // still records the name. Under the manager options the count is 0.
  EXPECT_EQ(LoadGhostList(home.file(QStringLiteral("none.txt"))), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ListPath(), home.file(QStringLiteral("none.txt")));
  mdlGhost::SetGhostTableOptions(kManagerTable);
  EXPECT_EQ(LoadGhostList(home.file(QStringLiteral("none.txt"))), 0);
  // Kavrel names the file Ghost.txt; on a case-sensitive disk it finds Pelorin's ghost.txt.
  home.write(QStringLiteral("a.txt"), definition(QStringLiteral("A")));
  // The file is written as ghost.txt, but Ghost.txt is asked for. Both the list name and A.TXT are
  // matched without regard to case.
  list(QStringLiteral("GHOST,A,,A.TXT\n"));
  EXPECT_EQ(LoadGhostList(home.file(QStringLiteral("Ghost.txt"))), 1);
  EXPECT_EQ(ListPath(), home.file(QStringLiteral("ghost.txt")));
  EXPECT_EQ(GetGhost(1).DefinitionPath, home.file(QStringLiteral("a.txt")));
}

TEST_F(GhostList, AtMostFiveThousandEntries) {
  home.write(QStringLiteral("a.txt"), definition(QStringLiteral("A")));
  QString text;
  for (int i = 0; i < 6000; ++i) text += QStringLiteral("GHOST,A,,a.txt\n");
  list(text);
  // The table stops at 5000 entries. Under the viewer options the built-in ghost takes one of
  // them; under the manager options all 5000 come from the list.
  EXPECT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 5000);
  EXPECT_EQ(GetGhost(5000).ListName, QStringLiteral("A"));
  // Every entry names the same file, so the later ones are flagged duplicates.
  EXPECT_TRUE(GetGhost(5000).ErrorFlags & mdlGhost::flag::kDuplicate);
  mdlGhost::SetGhostTableOptions(kManagerTable);
  EXPECT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 5000);
}

TEST_F(GhostList, ListNamesReadBackAsWritten) {
  home.write(QStringLiteral("a.txt"), definition(QStringLiteral("A")));
  home.write(QStringLiteral("b.txt"), definition(QStringLiteral("B")));
  home.write(QStringLiteral("c.txt"), definition(QStringLiteral("C")));
  list(QStringLiteral("GHOST,A,,a.txt\nGHOST,B,,b.txt\nGHOST,C,,c.txt\n"));
  ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 4);
  // These list names hold a comma, ASCII quotes and a leading space.
  mdlGhost::SetGhostListName(2, QStringLiteral("さくら, and friends"));
  mdlGhost::SetGhostListName(3, QStringLiteral("say \"hi\""));
  mdlGhost::SetGhostListName(4, QStringLiteral(" lead"));
  ASSERT_TRUE(SaveGhostList());
  ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 4);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(GetGhost(2).ListName, QStringLiteral("さくら, and friends"));
  // Commas and the leading space survive the round trip, but each ASCII double quote comes back as
  // a fullwidth quote.
  EXPECT_EQ(GetGhost(3).ListName, QStringLiteral("say ＂hi＂"));
  EXPECT_EQ(GetGhost(4).ListName, QStringLiteral(" lead"));
  // Ghost C is still at index 4, so no record shifted.
  EXPECT_EQ(GetGhost(4).SakuraName, QStringLiteral("C"));
}

TEST_F(GhostList, DefinitionsOutsideTheListFolderLoadAgain) {
  TempHome other;
  // An absolute path outside the list folder is saved as it stands and reloads to the same file.
  const QString outside = other.write(QStringLiteral("far.txt"), definition(QStringLiteral("Far")));
  list(QStringLiteral("GHOST,Far,,\"") + outside + QStringLiteral("\"\n"));
  ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 2);
  ASSERT_TRUE(SaveGhostList());
  EXPECT_TRUE(saved().contains(QStringLiteral("GHOST,Far,,\"") + outside + QStringLiteral("\"\r\n")));
  ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 2);
  EXPECT_EQ(GetGhost(2).DefinitionPath, outside);
}

TEST_F(GhostList, FailedSaveKeepsWhatWasThere) {
  // A folder where the list should be: no write can replace it, not even by root.
  QDir().mkpath(home.file(QStringLiteral("ghost.txt")));
  // A file inside the folder shows that the failed save left the folder's contents alone.
  home.write(QStringLiteral("ghost.txt/keep.txt"), QStringLiteral("keep"));
  EXPECT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 1);
  for (const GhostTableOptions& v : {kViewerTable, kManagerTable}) {
    mdlGhost::SetGhostTableOptions(v);
    EXPECT_FALSE(SaveGhostList());
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("ghost.txt"))).isDir());
    EXPECT_EQ(home.read(QStringLiteral("ghost.txt/keep.txt")), QStringLiteral("keep"));
  }
  // The failed saves left no temporary file in the list folder.
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList());  // no temporary file left
}

TEST_F(GhostList, InstallCopiesAndRegisters) {
  TempHome source;
  // The definition names face.png, so the install must copy that file beside it as well.
  source.writeBytes(QStringLiteral("face.png"), "png");
  const QString def = source.write(QStringLiteral("mine.txt"), definition(QStringLiteral("Mine"), QStringLiteral("surfacefile=face.png")));
  struct Case {
    QString install;
    // The text uses forward slashes; text::folderOf gives the folder the surface file must land
    // in.
    QString destination;  // of the definition, relative to the list folder
    bool published;
  };
  // The default goes into Ghost/. PrivDir adds a subfolder of "PLG_" plus the file's base name. A
  // folder of "\" installs into the list folder itself. FMO in INSTALL decides whether the new
  // entry is published.
  const std::vector<Case> cases = {
      {QString(), QStringLiteral("Ghost/mine.txt"), true},
      {QStringLiteral("INSTALL,PrivDir,,\"Ghosts\\\"\n"), QStringLiteral("Ghosts/PLG_mine/mine.txt"), false},
      {QStringLiteral("INSTALL,,FMO,\"\\\"\n"), QStringLiteral("mine.txt"), true},
  };
  for (const Case& c : cases) {
    TempHome target;
    target.write(QStringLiteral("ghost.txt"), c.install + QStringLiteral("/EOF\n"));
    ASSERT_EQ(LoadGhostList(target.file(QStringLiteral("ghost.txt"))), 1);
    // false means "do not overwrite"; nothing stands at any of these destinations yet.
    const int index = InstallGhostDefinition(def, false);
    ASSERT_EQ(index, 2) << c.destination.toStdString();
    EXPECT_EQ(GhostCount(), 2);
    const mdlGhost::GhostRecord g = GetGhost(index);
    EXPECT_EQ(g.DefinitionPath, target.file(c.destination));
    EXPECT_EQ(g.SurfaceFilePath, target.file(text::folderOf(c.destination) + QStringLiteral("face.png")));
    // The entry takes its list name from the sakura name, starts enabled, and has no flags because
    // the surface file was copied.
    EXPECT_EQ(g.ErrorFlags, 0);
    EXPECT_TRUE(g.Enabled);
    EXPECT_EQ(g.PublishInFMO, c.published);
    EXPECT_EQ(g.ListName, QStringLiteral("Mine"));
    // The copy is byte-identical to the source.
    EXPECT_EQ(target.readBytes(c.destination), source.readBytes(QStringLiteral("mine.txt")));
    ASSERT_TRUE(SaveGhostList());
    EXPECT_TRUE(target.read(QStringLiteral("ghost.txt")).contains(QStringLiteral("GHOST,Mine,")));
  }
}

TEST_F(GhostList, InstallOverAnInstalledFile) {
  TempHome source;
  const QString def = source.write(QStringLiteral("mine.txt"), definition(QStringLiteral("Mine"), QStringLiteral("inform=new")));
  home.write(QStringLiteral("Ghost/mine.txt"), definition(QStringLiteral("Mine"), QStringLiteral("inform=old")));
  home.write(QStringLiteral("b.txt"), definition(QStringLiteral("B")));
  // The installed copy is listed as a disabled entry with its own list name.
  list(QStringLiteral("#GHOST,Old name,,Ghost\\mine.txt\nGHOST,B,FMO,b.txt\n"));
  ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 3);

  // Without permission to overwrite, the result is -1 and the file and table stay as they were.
  EXPECT_EQ(InstallGhostDefinition(def, false), -1);
  EXPECT_EQ(GhostCount(), 3);
  EXPECT_EQ(GetGhost(2).Inform, QStringLiteral("old"));
  EXPECT_TRUE(home.read(QStringLiteral("Ghost/mine.txt")).contains(QStringLiteral("inform=old")));

  // With overwrite, the same entry is reloaded: it becomes enabled and keeps its list name and its
  // FMO setting, and is not flagged a duplicate of itself.
  EXPECT_EQ(InstallGhostDefinition(def, true), 2);
  EXPECT_EQ(GhostCount(), 3);
  const mdlGhost::GhostRecord g = GetGhost(2);
  EXPECT_EQ(g.Inform, QStringLiteral("new"));
  EXPECT_EQ(g.ListName, QStringLiteral("Old name"));
  EXPECT_TRUE(g.Enabled);
  EXPECT_FALSE(g.PublishInFMO);
  EXPECT_FALSE(g.ErrorFlags & mdlGhost::flag::kDuplicate);
  EXPECT_EQ(GetGhost(3).ListName, QStringLiteral("B"));
  EXPECT_TRUE(home.read(QStringLiteral("Ghost/mine.txt")).contains(QStringLiteral("inform=new")));

  // A definition that already lies at its destination is read again in place, and a second
  // entry of the same file goes.
  home.write(QStringLiteral("Ghost/mine.txt"), definition(QStringLiteral("Mine"), QStringLiteral("inform=edited")));
  // Two entries name the same file, the second in other letter case.
  list(QStringLiteral("GHOST,One,,Ghost\\mine.txt\nGHOST,B,FMO,b.txt\nGHOST,Two,FMO,ghost\\MINE.txt\n"));
  ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 4);
  // Installing the file from its own destination reloads it without copying. The second entry for
  // that file is removed, so the count falls from 4 to 3.
  EXPECT_EQ(InstallGhostDefinition(home.file(QStringLiteral("Ghost/mine.txt")), false), 2);
  EXPECT_EQ(GhostCount(), 3);
  EXPECT_EQ(GetGhost(2).Inform, QStringLiteral("edited"));
  EXPECT_EQ(GetGhost(2).ListName, QStringLiteral("One"));
  EXPECT_EQ(GetGhost(3).ListName, QStringLiteral("B"));
}

TEST_F(GhostList, FailedInstallLeavesTheTable) {
  TempHome source;
  const QString def = source.write(QStringLiteral("mine.txt"), definition(QStringLiteral("Mine")));
  home.write(QStringLiteral("b.txt"), definition(QStringLiteral("B")));
  list(QStringLiteral("GHOST,B,,b.txt\n"));
  ASSERT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), 2);
  auto unchanged = [&] {
    EXPECT_EQ(GhostCount(), 2);
    EXPECT_EQ(GetGhost(2).ListName, QStringLiteral("B"));
  };
  // A missing source, or a definition without unyu, gives 0 and adds nothing.
  EXPECT_EQ(InstallGhostDefinition(source.file(QStringLiteral("absent.txt")), true), 0);
  EXPECT_EQ(InstallGhostDefinition(source.write(QStringLiteral("bad.txt"), QStringLiteral("PLG3\nsakura=x")), true), 0);
  unchanged();

  // A file where the install folder should be.
  SetInstallSettings(QStringLiteral("Blocked"), false, true);
  // A file occupies the install folder's name, so the copy cannot be made.
  home.write(QStringLiteral("Blocked"), QStringLiteral("in the way"));
  EXPECT_EQ(InstallGhostDefinition(def, true), 0);
  unchanged();

  // PrivDir's subfolder blocked by a file: the definition loads, the copy cannot be made.
  SetInstallSettings(QString(), true, true);
  // A file occupies the PrivDir subfolder; no entry stays and no copy lands elsewhere.
  home.write(QStringLiteral("PLG_mine"), QStringLiteral("in the way"));
  EXPECT_EQ(InstallGhostDefinition(def, true), 0);
  unchanged();
  EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("mine.txt"))));

  mdlGhost::SetGhostTableOptions(kManagerTable);
  QString error;
  // Under the manager options a failed read fills the error text.
  EXPECT_EQ(InstallGhostDefinition(QStringLiteral("/proc/self/mem"), true, &error), 0);
  EXPECT_FALSE(error.isEmpty());
  unchanged();
}

TEST_F(GhostList, UnreadableDefinitionBecomesAMissingLine) {
  for (const GhostTableOptions& v : {kViewerTable, kManagerTable}) {
    mdlGhost::SetGhostTableOptions(v);
    boxes.clear();
    list(QStringLiteral("GHOST,Mem,FMO,/proc/self/mem\n"));
    // The expected count is the built-in ghost or nothing, because the only listed definition
    // cannot be read.
    const int16_t builtIn = v.builtInGhost ? 1 : 0;
    EXPECT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), builtIn);
    EXPECT_TRUE(boxes.empty());
    // The unreadable definition raises no box and becomes a missing line with the flags
    // normalised.
    EXPECT_EQ(mdlGhost::MissingLines(), QStringLiteral("GHOST,(存在しないファイル),Fmo,\"/proc/self/mem\"\r\n"));
  }
}

TEST_F(GhostList, BadListFilesLoadWithoutHarm) {
  home.write(QStringLiteral("a.txt"), definition(QStringLiteral("A")));
  // The fixed seed makes the random lists the same on every run.
  QRandomGenerator gen(99);
  std::vector<QByteArray> files;
  for (int k = 0; k < 20; ++k) {
    QByteArray bytes(1 + gen.bounded(3000), '\0');
    for (char& ch : bytes) ch = static_cast<char>(gen.bounded(256));
    if (k % 2) bytes.prepend("GHOST,A,,a.txt\r\n");
    files.push_back(bytes);
  }
  // Broken Shift_JIS, an unclosed quote, a 3 MiB name, and extra commas and empty lines.
  files.push_back("GHOST,\x82\xff,\x81,a.txt\r\nGHOST,\x82");
  files.push_back("GHOST,A,,\"a.txt\r\n/EOF\r\n");
  files.push_back("GHOST," + QByteArray(3 << 20, 'n') + ",,a.txt\r\n/EOF\r\n");
  files.push_back("GHOST,A,,a.txt,,,,\r\n,,,\r\n\r\n");
  for (const QByteArray& bytes : files) {
    boxes.clear();
    home.writeBytes(QStringLiteral("ghost.txt"), bytes);
    const int16_t n = LoadGhostList(home.file(QStringLiteral("ghost.txt")));
    // A failed load gives exactly one box and only the built-in ghost. A successful one raises no
    // box and must save and reload to the same count.
    if (n == 0) {
      EXPECT_EQ(boxes.size(), 1u);
      EXPECT_EQ(GhostCount(), 1);
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(n, GhostCount());
      EXPECT_TRUE(SaveGhostList());
      EXPECT_EQ(LoadGhostList(home.file(QStringLiteral("ghost.txt"))), n);
    }
  }
  // The last list, with its extra commas, still registers ghost A at index 2.
  EXPECT_EQ(GetGhost(2).ListName, QStringLiteral("A"));
}

}  // namespace

// Where an install may copy to: only into the list folder, whatever the list names and
// whatever links stand in the way.
TEST_F(GhostList, InstallStaysInsideTheListFolder) {
  // The definition names a surface file, so links may be met by both the definition and the
  // surface file copy.
  TempHome source;
  source.writeBytes(QStringLiteral("face.png"), "png");
  const QString def = source.write(QStringLiteral("mine.txt"), definition(QStringLiteral("Mine"), QStringLiteral("surfacefile=face.png")));
  struct Case {
    const char* name;
    QString install;  // the INSTALL record
    std::function<void(const TempHome& root)> make;  // links and folders around the list
    // Forward slashes; ROOT stands for the root folder's path with its slashes removed.
    QString destination;  // of the definition under the suite folder a/suite; empty: refused
  };
  // Makes the target folder and the link's parent folder, then a symbolic link from link to
  // target.
  auto linkTo = [](const QString& target, const QString& link) {
    QDir().mkpath(target);
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(target, link));
  };
  const std::vector<Case> cases = {
      {"folder climbing out", QStringLiteral("INSTALL,,FMO,\"..\\..\\outside\\\"\n"), [](const TempHome&) {},
       QStringLiteral("....outside/mine.txt")},
      {"absolute folder", QStringLiteral("INSTALL,,FMO,\"ROOT/outside\"\n"), [](const TempHome&) {},
       QStringLiteral("ROOToutside/mine.txt")},
      {"ghost folder linked out", QString(),
       [&](const TempHome& root) { linkTo(root.file(QStringLiteral("outside")), root.file(QStringLiteral("a/suite/Ghost"))); }, QString()},
      {"private folder linked out", QStringLiteral("INSTALL,PrivDir,FMO,\"Ghost\\\"\n"),
       [&](const TempHome& root) {
         QDir().mkpath(root.file(QStringLiteral("a/suite/Ghost")));
         linkTo(root.file(QStringLiteral("outside")), root.file(QStringLiteral("a/suite/Ghost/PLG_mine")));
       },
       QString()},
      {"ghost folder linked to a folder beside it", QString(),
       [&](const TempHome& root) { linkTo(root.file(QStringLiteral("a/suite/real")), root.file(QStringLiteral("a/suite/Ghost"))); },
       QStringLiteral("real/mine.txt")},
      {"definition linked out", QString(),
       [&](const TempHome& root) {
         root.write(QStringLiteral("outside/mine.txt"), QStringLiteral("old"));
         QDir().mkpath(root.file(QStringLiteral("a/suite/Ghost")));
         ASSERT_TRUE(QFile::link(root.file(QStringLiteral("outside/mine.txt")), root.file(QStringLiteral("a/suite/Ghost/mine.txt"))));
       },
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome root;
    QString install = c.install;
    // ROOT becomes the real absolute path, so the INSTALL folder names a place outside the suite
    // folder.
    install.replace(QStringLiteral("ROOT"), root.path());
    c.make(root);
    const QString listPath = root.write(QStringLiteral("a/suite/ghost.txt"), install + QStringLiteral("/EOF\n"));
    ASSERT_EQ(LoadGhostList(listPath), 1);
    // A refused install writes a message to stderr, which is captured to check it is not empty.
    testing::internal::CaptureStderr();
    const int index = InstallGhostDefinition(def, true);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.destination.isEmpty()) {
      EXPECT_EQ(index, 0);
      EXPECT_EQ(GhostCount(), 1);
      EXPECT_FALSE(err.empty());
    } else {
      ASSERT_EQ(index, 2);
      // The absolute folder is reduced to one name made from the path with its slashes removed, so
      // the copy lands inside the suite folder.
      const QString destination = QString(c.destination).replace(QStringLiteral("ROOT"), QString(root.path()).remove(QLatin1Char('/')));
      EXPECT_EQ(root.readBytes(QStringLiteral("a/suite/") + destination), source.readBytes(QStringLiteral("mine.txt")));
    }
    // Nothing new outside the suite folder: only what the case put there.
    QStringList outside = QDir(root.file(QStringLiteral("outside"))).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // Only a case's own pre-placed mine.txt may be there, and it must still hold "old".
    EXPECT_TRUE(outside.isEmpty() || outside == QStringList{QStringLiteral("mine.txt")}) << outside.join(u' ').toStdString();
    if (outside.contains(QStringLiteral("mine.txt"))) {
      EXPECT_EQ(root.read(QStringLiteral("outside/mine.txt")), QStringLiteral("old"));
    }
  }
}

TEST_F(GhostList, SavesOnlyWhereARegularFileMayStand) {
  const QString path = home.file(QStringLiteral("ghost.txt"));
  ASSERT_EQ(LoadGhostList(path), 1);
  // SaveGhostList is passed as a callback, together with the loaded list path, to the shared
  // save_targets checks.
  save_targets::checkSaveTargets(path, [] { return SaveGhostList(); });
}
