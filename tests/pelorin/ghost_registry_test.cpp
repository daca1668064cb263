#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

#include "pelorin/ghosts/ghost_registry.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "queue_test_support.h"
#include "test_support.h"

using namespace mdlGhostRegistry;
using testing_support::TempHome;

namespace {

struct RegistryGhost {
  bool enabled;
  QString file;
  QString keys;  // one key=value item per line
};

// Listed in this order they take the indices 2, 3, ... after the built-in ghost.
const std::vector<RegistryGhost> kRegistryGhosts = {
    {true, "sakura.txt", "sakura=さくら\nsakura2=春菜\nunyu=うにゅう\nsakura-action=OK"},  // 2
    {true, "sakura2.txt", "sakura=さくら\nunyu=ケロ\nsakura-action=OK"},                  // 3
    {false, "sakura3.txt", "sakura=さくら\nunyu=ポチ\nsakura-action=OK"},                 // 4
    {true, "doku.txt", "sakura=毒子\nunyu=ポチ\nsakura-action=NG"},                        // 5
    {true, "doku2.txt", "sakura=毒子\nsakura2=どく\nunyu=ポチ\nsakura-action=NG"},          // 6
    {true, "mayura.txt", "sakura=まゆら\nsakura2=さくら\nunyu=うにゅう"},                  // 7
    {true, "abc.txt", "sakura=Abc\nsakura2=Xyz\nunyu=def"},                                  // 8
    {false, "hidden.txt", "sakura=かくれ\nsakura2=ひみつ\nunyu=ねこ\nsakura-action=OK"},    // 9
};

class GhostRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    mdlGhost::SetGhostTableOptions({});
    mdlGhostList::SetErrorBox([this](const QString& text, const QString&) { boxes << text; });
    mdlGhost::SetRandomSource([this] {
      ++draws;
      return random;
    });
  }
  void TearDown() override {
    mdlGhost::SetRandomSource(nullptr);
    mdlGhostList::SetErrorBox(nullptr);
    mdlGhost::ResetGhostTable();
  }

  QString writeList(const std::vector<RegistryGhost>& ghosts) {
    QString list;
    for (const RegistryGhost& g : ghosts) {
      home.write("Ghost/" + g.file, "PLG3:Pelorin-Ghost for Ver.3\n" + g.keys + "\n0-11:*\n");
      list += QString(g.enabled ? "GHOST" : "#GHOST") + ",x,,\"Ghost\\" + g.file + "\"\n";
    }
    return home.write("ghost.txt", list + "\n/EOF\n");
  }
  void load(const std::vector<RegistryGhost>& ghosts) {
    ASSERT_EQ(mdlGhostList::LoadGhostList(writeList(ghosts)), static_cast<int>(ghosts.size()) + 1);
    ASSERT_TRUE(boxes.isEmpty());
  }

  TempHome home;
  QStringList boxes;
  double random = 0.0;
  int draws = 0;
};

TEST_F(GhostRegistry, FindsTheLastEnabledEntryById) {
  load(kRegistryGhosts);
  struct Case {
    const char* id;
    int index;
  };
  const Case cases[] = {
      {"さくら,うにゅう", 2},  // the GhostId wins over mayura's later sakura2 pair
      {"  さくら,うにゅう\t", 2},
      {"さくら,ケロ", 3},
      {"毒子,ポチ", 6},        // two entries with the same id: the higher index
      {"春菜,うにゅう", 2},    // sakura2 and unyu, although the id is さくら,うにゅう
      {"Xyz,def", 8},
      {"さくら,ポチ", 0},      // only a disabled entry has it
      {"かくれ,ねこ", 0},
      {"ひみつ,ねこ", 0},
      {"abc,def", 0},          // exact case
      {"Abc, def", 0},         // whole text
      {"さくら", 0},
      {"", 0},
      {"  ", 0},
      {"ＰＬたん,うにゅうモドキ", 1},
      {"voru,うにゅうモドキ", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindGhostById(QString::fromUtf8(c.id)), c.index) << c.id;
  EXPECT_EQ(draws, 0);
}

TEST_F(GhostRegistry, FindsTheLastEnabledEntryByName) {
  load(kRegistryGhosts);
  struct Case {
    const char* name;
    int index;
  };
  const Case cases[] = {
      {"さくら", 3},   // sakura names win over mayura's later sakura2 さくら
      {" さくら ", 3},
      {"春菜", 2},
      {"毒子", 6},
      {"どく", 6},
      {"まゆら", 7},
      {"かくれ", 0},
      {"ひみつ", 0},
      {"abc", 0},
      {"ＰＬたん", 1},
      {"voru", 1},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindGhostByName(QString::fromUtf8(c.name)), c.index) << c.name;
}

TEST_F(GhostRegistry, NameBecomesAnIdThatFindsTheSameGhost) {
  load(kRegistryGhosts);
  struct Case {
    const char* name;
    const char* id;
    int index;
  };
  const Case cases[] = {
      {"さくら", "さくら,ケロ", 3},      // unyu of the last enabled entry named さくら
      {"春菜", "春菜,うにゅう", 2},     // found by sakura2; the id then finds it by sakura2 too
      {"毒子", "毒子,ポチ", 6},
      {"だれ", "だれ", 0},               // unknown names stay as they are
      {"かくれ", "かくれ", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    const QString id = GhostIdForName(QString::fromUtf8(c.name));
    EXPECT_EQ(id, QString::fromUtf8(c.id)) << c.name;
    EXPECT_EQ(FindGhostById(id), c.index) << c.name;
  }
  EXPECT_EQ(GhostIdForName("*"), "*,*");
  EXPECT_EQ(draws, 0);
}

TEST_F(GhostRegistry, WildcardsDrawAmongEnabledSakuraCompatibleGhosts) {
  load(kRegistryGhosts);
  // Candidates in index order: 1 (built-in), 2 and 3; 4 and 9 are disabled, the others not OK.
  struct Case {
    double random;
    int index;
  };
  const Case cases[] = {{0.0, 1}, {0.3333, 1}, {0.34, 2}, {0.6666, 2}, {0.67, 3}, {0.9999, 3}};
  for (const Case& c : cases) {
    random = c.random;
    EXPECT_EQ(PickRandomGhost(), c.index) << c.random;
    EXPECT_EQ(FindGhostById("*,*"), c.index) << c.random;
    EXPECT_EQ(FindGhostById(" *,* "), c.index) << c.random;
    EXPECT_EQ(FindGhostByName("*"), c.index) << c.random;
  }
  // "*" is a name, "*,*" an id; each only means "any" in its own lookup.
  draws = 0;
  EXPECT_EQ(FindGhostById("*"), 0);
  EXPECT_EQ(FindGhostByName("*,*"), 0);
  EXPECT_EQ(draws, 0);
}

TEST_F(GhostRegistry, WildcardWithoutCompatibleInstalledGhostsDrawsTheBuiltInGhost) {
  load({kRegistryGhosts[3], kRegistryGhosts[5], kRegistryGhosts[7]});  // NG, not given, disabled OK
  for (double r : {0.0, 0.5, 0.9999}) {
    random = r;
    EXPECT_EQ(FindGhostById("*,*"), 1) << r;
  }
  ASSERT_EQ(mdlGhost::GetGhost(1).GhostId, QString::fromUtf16(kBuiltInGhostId));
  EXPECT_EQ(mdlGhost::GetGhost(1).SakuraAction, 1);
}

TEST_F(GhostRegistry, FallbackEntryIsNeverFound) {
  load({});
  // Entry 0 is さくら,うにゅう with sakura2 春菜, but 0 only ever means "not found".
  ASSERT_EQ(mdlGhost::GetGhost(0).GhostId, "さくら,うにゅう");
  EXPECT_EQ(FindGhostById("さくら,うにゅう"), 0);
  EXPECT_EQ(FindGhostById("春菜,うにゅう"), 0);
  EXPECT_EQ(FindGhostByName("さくら"), 0);
  EXPECT_EQ(GhostIdForName("さくら"), "さくら");
}

TEST_F(GhostRegistry, ReloadReadsTheListAgainAndSaysSo) {
  load({kRegistryGhosts[0]});
  std::vector<QString> calls;
  ReloadHooks hooks;
  hooks.beforeLoad = [&] { calls.push_back("before:" + QString::number(mdlGhost::GhostCount())); };
  hooks.refreshFmo = [&] { calls.push_back("fmo:" + QString::number(mdlGhost::GhostCount())); };
  hooks.clearSurfaceCache = [&] { calls.push_back("cache"); };
  hooks.afterLoad = [&] { calls.push_back("after"); };
  mdlSSTP::scriptQueue().Reset();

  const QString list = writeList({kRegistryGhosts[0], kRegistryGhosts[1], kRegistryGhosts[3]});
  ReloadGhosts(list, hooks);
  for (const queue_testing::Queued& q : queue_testing::takeQueued())
    if (q.own) calls.push_back("say:" + q.script);
  const std::vector<QString> want = {"before:2", "fmo:4", "cache", "after",
                                     "say:\\t\\h\\s[6]ゴースト設定ファイルをリロードしました。\\w4\\w8\\e"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(FindGhostById("毒子,ポチ"), 4);

  // Hooks the window does not supply are simply left out.
  ReloadGhosts(writeList({kRegistryGhosts[1]}), ReloadHooks{});
  EXPECT_EQ(FindGhostByName("さくら"), 2);
}

}  // namespace
