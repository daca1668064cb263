/*
 * Exercises GhostListModel, the list model over the global mdlGhost table, against list and
 * definition files written into a temporary home. Each load replaces the model and attaches a
 * QAbstractItemModelTester in fatal mode, so any broken model contract aborts the test. order()
 * reads the ghost table itself, while shown() reads what the view would draw. The tests cover
 * moves, removal, sorting, flag edits, installs, the changed flag with its signal, and which edits
 * mark the image list stale. Model rows are 0-based, while the edit methods take 1-based ghost
 * numbers, with 0 standing for no selection.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFileInfo>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <functional>
#include <memory>

#include "kavrel/ghost_list_model.h"
#include "kavrel_test_support.h"

using testing_support::TempHome;

namespace {

// One ghost of a test home: its definition, its folder without a sheet, and its line in the list
// file.
struct Entry {
  QString file;  // also the definition's name
  QString sakura;
  QString update;
  bool enabled = true;
  bool fmo = false;
  // A first entry listed as "(default)" is held at the top by moves and sorts.
  QString listName = {};
};

class KavrelList : public ::testing::Test {
 protected:
  // The tester goes before the model it watches. The ghost table and error box are then cleared
  // for the next test.
  void TearDown() override {
    tester.reset();
    model.reset();
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
  }
  // The entries as the list file, loaded through a fresh model that a tester watches.
  void load(const std::vector<Entry>& entries) {
    QStringList lines;
    for (const Entry& e : entries) {
      kavrelTest::GhostSpec g;
      g.name = e.file;
      g.sakura = e.sakura;
      // The update key is written only when a date is given, so the other ghosts carry no version
      // text.
      g.keys = e.update.isEmpty() ? QString() : QStringLiteral("update=") + e.update;
      g.cols = 0;
      kavrelTest::writeGhost(home, g);
      lines << kavrelTest::listLine(e.file, e.enabled, e.fmo, e.listName);
    }
    kavrelTest::writeList(home, lines);
    // The old tester is dropped before its model is replaced.
    tester.reset();
    model = std::make_unique<GhostListModel>();
    tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    mdlKavrel::SetProgramFolder(home.path());
    // A no-op error box swallows any load error message.
    mdlGhostList::SetErrorBox([](const QString&, const QString&) {});
    // LoadList returns the number of ghosts read, which must match the entries written.
    ASSERT_EQ(model->LoadList(), static_cast<int>(entries.size()));
  }
  // a, b, c ... named A, B, C ..., the first one optionally "(default)".
  void loadLetters(int count, const QString& firstListName = {}) {
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i)
      entries.push_back({QString(QChar('a' + i)), QString(QChar('A' + i)), "", true, false, i == 0 ? firstListName : QString()});
    load(entries);
  }
  QStringList order() const {
    QStringList out;
    // Ghost numbers run from 1. Each ghost is named by its definition's base name, such as a for
    // ghosts/a/a.txt.
    for (int i = 1; i <= mdlGhost::GhostCount(); ++i) out << QFileInfo(mdlGhost::GetGhost(i).DefinitionPath).baseName();
    return out;
  }
  // What the view shows: each line's name column and number.
  QStringList shown() const {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
      const QString line = model->data(model->index(r)).toString();
      // For a line whose name column reads "A" and whose number is 001, this gives "A001": the
      // first character after the first colon plus the last three characters.
      out << line.section(QLatin1Char(':'), 1).left(1) + line.right(3);
    }
    return out;
  }
  QString download(const QString& name) {
    kavrelTest::GhostSpec g;
    g.name = name;
    g.sakura = name.toUpper();
    g.cols = 1;
    g.rows = 1;
    // The downloaded ghost goes into the separate source home with a one-cell sheet, and its
    // definition path is returned for installing.
    return kavrelTest::writeGhost(source, g);
  }

  TempHome home;
  TempHome source;
  std::unique_ptr<GhostListModel> model;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace

TEST_F(KavrelList, MovesStopAtTheEndsAndBelowTheDefaultEntry) {
  struct Case {
    QString firstName;
    int n;
    bool up;
    bool moved;
    QStringList order;
  };
  // Ghost numbers are 1-based, so 0 and 4 are out of range and refused. With a (default) first
  // entry, nothing moves into or out of the top line, so only 3 up and 2 down swap b and c.
  const Case cases[] = {
      {"", 2, true, true, {"b", "a", "c"}},           {"", 1, false, true, {"b", "a", "c"}},
      {"", 1, true, false, {"a", "b", "c"}},          {"", 3, false, false, {"a", "b", "c"}},
      {"", 0, true, false, {"a", "b", "c"}},          {"", 0, false, false, {"a", "b", "c"}},
      {"", 4, true, false, {"a", "b", "c"}},          {"(default)", 2, true, false, {"a", "b", "c"}},
      {"(default)", 1, false, false, {"a", "b", "c"}}, {"(default)", 3, true, true, {"a", "c", "b"}},
      {"(default)", 2, false, true, {"a", "c", "b"}},
  };
  for (const Case& c : cases) {
    const std::string what = c.firstName.toStdString() + " " + std::to_string(c.n) + (c.up ? " up" : " down");
    loadLetters(3, c.firstName);
    // A selection on the moved line follows its ghost.
    const QPersistentModelIndex held(model->index(c.n - 1));
    EXPECT_EQ(c.up ? model->MoveUp(c.n) : model->MoveDown(c.n), c.moved) << what;
    EXPECT_EQ(order(), c.order) << what;
    EXPECT_EQ(model->changed(), c.moved) << what;
    QStringList lines;
    // Whatever moved, the numbers follow the line position, 001 to 003.
    for (int i = 0; i < 3; ++i) lines << c.order[i].toUpper() + QStringLiteral("00%1").arg(i + 1);
    EXPECT_EQ(shown(), lines) << what;
    if (c.moved) {
      // Moving up lands the ghost on row n - 2, and moving down on row n.
      EXPECT_EQ(held.row(), c.up ? c.n - 2 : c.n) << what;
    }
  }
  // After the last case, the (default) line carries the filled diamond and the ordinary enabled
  // line the filled circle.
  EXPECT_TRUE(model->data(model->index(0)).toString().startsWith(u"◆"_qs));
  EXPECT_TRUE(model->data(model->index(1)).toString().startsWith(u"●"_qs));
}

TEST_F(KavrelList, RemovingTheSelectedOrLastEntry) {
  struct Case {
    QString firstName;
    int n;
    bool removed;
    QStringList order;
  };
  const Case cases[] = {
      {"", 2, true, {"a", "c"}},
      {"", 3, true, {"a", "b"}},
      {"", 1, true, {"b", "c"}},
      // The default entry keeps its place, but the user may still take it off the list.
      {"(default)", 1, true, {"b", "c"}},
      {"", 0, false, {"a", "b", "c"}},
      {"", 4, false, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    loadLetters(3, c.firstName);
    // The tester expects the line below a removed one unchanged, but it carries a new number.
    tester.reset();
    QSignalSpy removedRows(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy renumbered(model.get(), &QAbstractItemModel::dataChanged);
    EXPECT_EQ(model->RemoveGhost(c.n), c.removed) << c.n;
    EXPECT_EQ(order(), c.order) << c.n;
    EXPECT_EQ(model->rowCount(), c.order.size()) << c.n;
    EXPECT_EQ(removedRows.size(), c.removed ? 1 : 0) << c.n;
    EXPECT_EQ(model->changed(), c.removed) << c.n;
    if (c.removed) {
      EXPECT_TRUE(model->data(model->index(1)).toString().endsWith("002")) << c.n;
      // Lines below the removed one are redrawn with their new numbers.
      ASSERT_EQ(renumbered.size(), c.n <= 2 ? 1 : 0) << c.n;
      if (c.n <= 2) {
        EXPECT_EQ(renumbered[0][0].value<QModelIndex>().row(), c.n - 1) << c.n;
        EXPECT_EQ(renumbered[0][1].value<QModelIndex>().row(), 1) << c.n;
      }
    }
  }
  // Removal takes the ghost off the list only; its definition file stays on disk.
  EXPECT_TRUE(QFileInfo::exists(home.file("ghosts/a/a.txt")));
  while (model->RemoveGhost(1)) {
  }
  EXPECT_EQ(model->rowCount(), 0);
  // An empty list refuses moves.
  EXPECT_FALSE(model->MoveDown(1));
}

TEST_F(KavrelList, SortingKeepsTheDefaultOnTopAndSelectionsOnTheirGhosts) {
  load({{"z", u"ア"_qs, "", true, false, "(default)"}, {"c", u"イ"_qs, ""}, {"b", u"ウ"_qs, "", false}, {"a", u"エ"_qs, ""}});
  const QPersistentModelIndex onB(model->index(2));
  const QPersistentModelIndex onDefault(model->index(0));
  QSignalSpy layout(model.get(), &QAbstractItemModel::layoutChanged);
  // Sorts ascending by path with the default held on top, and the disabled b sunk to the end
  // whatever its path.
  model->SortGhostTable(GhostListModel::kByDefinitionPath, false);
  EXPECT_EQ(order(), (QStringList{"z", "a", "c", "b"}));
  EXPECT_EQ(shown(), (QStringList{u"ア001"_qs, u"エ002"_qs, u"イ003"_qs, u"ウ004"_qs}));
  EXPECT_EQ(layout.size(), 1);
  // Persistent indexes follow their ghosts through the single layout change: b moves from row 2 to
  // row 3, and the default stays on row 0.
  EXPECT_EQ(onB.row(), 3);
  EXPECT_EQ(onDefault.row(), 0);
  EXPECT_TRUE(model->changed());
}

TEST_F(KavrelList, SortKeysFmoFirstAndTheDefaultEntry) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    int key;
    bool fmoFirst;
    QStringList expected;
  };
  // Keys 0, 1 and 2 order by path, by name and by version text, as the expected orders show.
  // Disabled entries sink, and FMO-published ones rise only when fmoFirst is set. Only a first
  // entry listed exactly as "(default)" keeps the top.
  const std::vector<Case> cases = {
      {"path, upper case",
       {{"c", u"ア"_qs, "2020/01/01"}, {"A", u"イ"_qs, "2021/01/01"}, {"b", u"ウ"_qs, "2019/01/01"}},
       0, false, {"A", "b", "c"}},
      {"disabled entries sink",
       {{"a", u"ア"_qs, ""}, {"b", u"イ"_qs, "", false}, {"c", u"ウ"_qs, ""}},
       0, false, {"a", "c", "b"}},
      {"name as full-width text: half-width kana sorts with its wide form",
       {{"x", u"ｳ"_qs, ""}, {"y", u"ア"_qs, ""}, {"z", u"イ"_qs, ""}},
       1, false, {"y", "z", "x"}},
      {"version text, equal keys by path",
       {{"b", u"ア"_qs, "2020/05/01"}, {"c", u"イ"_qs, "2020/01/01"}, {"a", u"ウ"_qs, "2020/05/01"}},
       2, false, {"c", "a", "b"}},
      {"FMO first, then key",
       {{"a", u"ア"_qs, "", true, false}, {"b", u"イ"_qs, "", true, true}, {"c", u"ウ"_qs, "", true, true}},
       0, true, {"b", "c", "a"}},
      {"without FMO first the flag is ignored",
       {{"c", u"ア"_qs, "", true, true}, {"a", u"イ"_qs, "", true, false}},
       0, false, {"a", "c"}},
      {"(default) keeps the top",
       {{"z", u"ア"_qs, "", true, false, "(default)"}, {"b", u"イ"_qs, ""}, {"a", u"ウ"_qs, ""}},
       0, false, {"z", "a", "b"}},
      {"any other first entry sorts like the rest",
       {{"z", u"ア"_qs, "", true, false, "default"}, {"b", u"イ"_qs, ""}, {"a", u"ウ"_qs, ""}},
       0, false, {"a", "b", "z"}},
  };
  for (const Case& c : cases) {
    load(c.entries);
    model->SortGhostTable(c.key, c.fmoFirst);
    EXPECT_EQ(order(), c.expected) << c.what;
  }
}

TEST_F(KavrelList, SortByFileDateOrdersByTimeAndMissingFilesFirst) {
  load({{"new", u"ア"_qs, ""}, {"old", u"イ"_qs, ""}, {"gone", u"ウ"_qs, ""}});
  // Sets the definition's modification time. The file is opened first because setFileTime works
  // only on an open file.
  auto touch = [&](const QString& name, const QDateTime& t) {
    QFile f(home.file("ghosts/" + name + "/" + name + ".txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
  };
  // 9 o'clock before 10 o'clock, which an unpadded hour would get wrong.
  touch("new", QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
  touch("old", QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
  // The removed definition has no time and sorts before both dated ones.
  QFile::remove(home.file("ghosts/gone/gone.txt"));
  model->SortGhostTable(GhostListModel::kByFileDate, false);
  EXPECT_EQ(order(), (QStringList{"gone", "old", "new"}));
}

TEST_F(KavrelList, FlagChangesRedrawTheirLine) {
  loadLetters(2);
  QSignalSpy redrawn(model.get(), &QAbstractItemModel::dataChanged);
  // Each flag setter emits one dataChanged for its own row; ghost 2 is row 1.
  ASSERT_TRUE(model->SetGhostEnabled(2, false));
  ASSERT_TRUE(model->SetGhostPublish(2, true));
  ASSERT_EQ(redrawn.size(), 2);
  EXPECT_EQ(redrawn[0][0].value<QModelIndex>().row(), 1);
  const QString line = model->data(model->index(1)).toString();
  EXPECT_TRUE(line.startsWith(u"×"_qs));
  EXPECT_TRUE(line.contains("F:B"));
  EXPECT_FALSE(mdlGhost::GetGhost(2).Enabled);
  EXPECT_TRUE(mdlGhost::GetGhost(2).PublishInFMO);
}

TEST_F(KavrelList, ChangeFlagSetByEachEditAndClearedBySave) {
  struct Case {
    const char* what;
    std::function<bool()> edit;  // whether the list changed
  };
  // Each edit returns whether it changed the list. Moves past the ends and edits on ghost 0 return
  // false and must not touch the flag. Sorting and install settings always count as changes.
  const Case cases[] = {
      {"move up", [this] { return model->MoveUp(2); }},
      {"move down", [this] { return model->MoveDown(1); }},
      {"move beyond the top", [this] { return model->MoveUp(1); }},
      {"remove", [this] { return model->RemoveGhost(3); }},
      {"remove with nothing selected", [this] { return model->RemoveGhost(0); }},
      {"disable", [this] { return model->SetGhostEnabled(1, false); }},
      {"disable with nothing selected", [this] { return model->SetGhostEnabled(0, false); }},
      {"FMO off", [this] { return model->SetGhostPublish(2, false); }},
      {"FMO with nothing selected", [this] { return model->SetGhostPublish(0, false); }},
      {"sort",
       [this] {
         model->SortGhostTable(GhostListModel::kBySakuraName, true);
         return true;
       }},
      {"install settings",
       [this] {
         model->SetInstallSettings("Ghost", false, true);
         return true;
       }},
      {"install", [this] { return model->InstallOne(download("new"), false).result >= 1; }},
      {"failed install", [this] { return model->InstallOne(source.write("junk.txt", "no ghost\n"), false).result >= 1; }},
      {"drop", [this] { return model->InstallDropped({download("dropped")}, false).installed == 1; }},
  };
  for (const Case& c : cases) {
    // A fresh load starts every case with the flag clear.
    loadLetters(3);
    ASSERT_FALSE(model->changed()) << c.what;
    QSignalSpy flag(model.get(), &GhostListModel::changedFlagChanged);
    const bool edited = c.edit();
    EXPECT_EQ(model->changed(), edited) << c.what;
    // The signal fires once, carrying true, and only on an edit that sets the flag.
    ASSERT_EQ(flag.size(), edited ? 1 : 0) << c.what;
    if (!edited) continue;
    EXPECT_TRUE(flag[0][0].toBool()) << c.what;
    // Saving clears the flag and fires the signal again with false.
    ASSERT_TRUE(model->SaveList()) << c.what;
    EXPECT_FALSE(model->changed()) << c.what;
    ASSERT_EQ(flag.size(), 2) << c.what;
    EXPECT_FALSE(flag[1][0].toBool()) << c.what;
  }
  // Loading the file again drops unsaved changes.
  model->MoveDown(1);
  // Reloading drops the unsaved move and clears the flag.
  model->LoadList();
  EXPECT_FALSE(model->changed());
}

TEST_F(KavrelList, InstallsShowTheirLinesAndFailuresLeaveTheListAlone) {
  loadLetters(2);
  QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
  const QString file = download("new");
  // The result is the new ghost's number, here 3 after two loaded ghosts, and its line shows N003.
  ASSERT_EQ(model->InstallOne(file, false).result, 3);
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(shown().last(), "N003");
  // Installing the same file again without overwrite fails with -1.
  EXPECT_EQ(model->InstallOne(file, false).result, -1);
  // Dropping 65 files at once is refused as too many.
  EXPECT_EQ(model->InstallDropped(QStringList(65, file), true).tooMany, true);
  // Only the first successful install reset the model; the refused ones left it alone.
  EXPECT_EQ(reset.size(), 1);
  // Overwriting reinstalls in place.
  mdlKavrel::SetImageListStale(false);
  // With overwrite, the ghost is reinstalled in place. The row count stays 3, the model resets
  // once more, and the image list is marked stale.
  EXPECT_EQ(model->InstallDropped({file}, true).installed, 1);
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(reset.size(), 2);
  EXPECT_TRUE(mdlKavrel::ImageListStale());
}

TEST_F(KavrelList, InstallSettingsTakeOneFolderName) {
  const struct {
    QString typed;
    QString folder;
  } cases[] = {{" a\\b ", "ab"}, {"/x/", "x"}, {"..", ""}, {"../..", "...."}, {".", ""}, {"Ghost", "Ghost"}, {"", ""}};
  loadLetters(1);
  for (const auto& c : cases) {
    model->SetInstallSettings(c.typed, true, false);
    const mdlGhostList::InstallSettings s = mdlGhostList::GetInstallSettings();
    EXPECT_EQ(s.Folder, c.folder) << c.typed.toStdString();
    // The second and third arguments land in PrivDir and FmoDefault.
    EXPECT_TRUE(s.PrivDir);
    EXPECT_FALSE(s.FmoDefault);
  }
}

TEST_F(KavrelList, OrderChangesMarkTheImageListStale) {
  const struct {
    const char* what;
    std::function<void(GhostListModel&)> edit;
    bool stale;
  } cases[] = {
      {"move", [](GhostListModel& m) { m.MoveDown(1); }, true},
      {"remove", [](GhostListModel& m) { m.RemoveGhost(2); }, true},
      {"sort", [](GhostListModel& m) { m.SortGhostTable(0, false); }, true},
      {"load", [](GhostListModel& m) { m.LoadList(); }, true},
      {"flag", [](GhostListModel& m) { m.SetGhostEnabled(1, false); }, false},
      {"refused move", [](GhostListModel& m) { m.MoveUp(1); }, false},
  };
  for (const auto& c : cases) {
    loadLetters(2);
    // The mark is cleared after loading, so that only the edit can set it.
    mdlKavrel::SetImageListStale(false);
    c.edit(*model);
    EXPECT_EQ(mdlKavrel::ImageListStale(), c.stale) << c.what;
  }
}
