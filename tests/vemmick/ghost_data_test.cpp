/*
 * Checks the display texts of a ghost definition. SakuraActionWord and SupportWord turn a level
 * number into a word and its tooltip. ShowGhostData turns a GhostUnderTest into the main window's
 * label texts. GhostPair joins the sakura and unyu names with a comma.
 */
#include <gtest/gtest.h>

#include "vemmick/ghost_data.h"

using namespace mdlGhostData;

TEST(GhostData, WordsAndTipsOfTheTwoLevels) {
  struct Case {
    int value;
    const char16_t* act;
    const char16_t* actTip;
    const char16_t* support;
    const char16_t* supportTip;
  };
  const Case cases[] = {
      {0, u"--", u"さくらとの互換性不明", u"--", u"サポートレベルの記述なし"},
      {1, u"OK", u"さくらとの互換性「あり」", u"COMPACT", u"コンパクト（サーフィスセットにPLG作者による修正があります）"},
      {2, u"NG", u"さくらとの互換性「なし」", u"FULLSURFACE", u"フルサーフィス（アニメ等を除き、すべてのサーフィスがサポートされています）"},
      {3, u"--", u"さくらとの互換性不明", u"EXPAND", u"エキスパンド（過去・未来互換のため、本来のシェルにないサーフィスまでサポートされています）"},
  };
  // Level 3 has no action word of its own, so it gives the same "--" texts as level 0, while
  // support has a fourth word for it.
  for (const Case& c : cases) {
    EXPECT_EQ(SakuraActionWord(c.value).word, QString::fromUtf16(c.act)) << c.value;
    EXPECT_EQ(SakuraActionWord(c.value).tip, QString::fromUtf16(c.actTip)) << c.value;
    EXPECT_EQ(SupportWord(c.value).word, QString::fromUtf16(c.support)) << c.value;
    EXPECT_EQ(SupportWord(c.value).tip, QString::fromUtf16(c.supportTip)) << c.value;
  }
}

TEST(GhostData, LabelsOfTheGhost) {
  mdlChecker::GhostUnderTest g;
  g.SakuraName = QStringLiteral("さくら");
  g.UnyuName = QStringLiteral("うにゅう");
  g.HpName = QStringLiteral("家");
  GhostDataTexts t = ShowGhostData(g, QStringLiteral("/x/g.txt"));
  EXPECT_EQ(t.FileName, QStringLiteral("/x/g.txt"));
  // With no user name set, the user slot shows %username and UserNameDefault is raised, so the
  // window shows its default-user note.
  EXPECT_EQ(t.Name[2], QStringLiteral("%username"));
  EXPECT_TRUE(t.UserNameDefault);
  EXPECT_TRUE(t.Sakura2.isEmpty());
  EXPECT_EQ(t.HpName, QStringLiteral("[ 家 ]"));
  EXPECT_EQ(GhostPair(g), QStringLiteral("さくら,うにゅう"));

  g.UserName = QStringLiteral("ご主人");
  g.Sakura2Name = QStringLiteral("春菜");
  // The second pass sets the user and second sakura names and gives an empty path, which is
  // accepted.
  t = ShowGhostData(g, QString());
  EXPECT_EQ(t.Name[2], QStringLiteral("ご主人"));
  EXPECT_FALSE(t.UserNameDefault);
  EXPECT_EQ(t.Sakura2, QStringLiteral("truename=春菜"));
}
