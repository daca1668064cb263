/*
 * Tests reading a ghost definition into a table ghost: the sakura name, the sheet path and each
 * surface's sprite, and the report attached to a rejected definition.
 */
#include <gtest/gtest.h>

#include "tablino/table_source.h"
#include "test_support.h"

using testing_support::fixture;
using testing_support::TempHome;

TEST(TableSource, TakesTheNameSheetAndLastRowOfEachSurface) {
  const mdlTableSource::LoadResult r = mdlTableSource::LoadTableGhost(fixture(QStringLiteral("ghosts/kiri/kiri.txt")));
  ASSERT_TRUE(r.Loaded) << r.Report.toStdString();
  EXPECT_EQ(r.Ghost.SakuraName, QStringLiteral("霧島キリ"));
  EXPECT_TRUE(r.Ghost.SurfaceFilePath.endsWith(QStringLiteral("ghosts/kiri/kiri.png")));
  struct Case {
    int surface;
    int sprite;
  // The strict reading keeps the brackets of "[26:15]", which makes it a row for surface 0.
  } cases[] = {{0, 15}, {1, 1}, {11, 11}, {12, -2}, {20, 5}, {21, 6}, {23, 8}, {24, -2}, {25, 14}, {26, -2}, {8194, -2}};
  // Surfaces 12, 24, 26 and 8194 have no row of their own and give -2.
  for (const Case& c : cases) EXPECT_EQ(r.Ghost.spriteOf(c.surface), c.sprite) << c.surface;

  TempHome home;
  // Surface 10 is given twice; the later row wins, as the next check shows.
  const QString later = home.write(QStringLiteral("t.txt"), QStringLiteral("PLG3\nsakura=a,unyu=b\n0:0\n10:1\n10:3\n8193:2\n"));
  const mdlTableSource::LoadResult l = mdlTableSource::LoadTableGhost(later);
  ASSERT_TRUE(l.Loaded);
  EXPECT_EQ(l.Ghost.spriteOf(10), 3);
  // Past the walk, yet looked at by the last block of five.
  EXPECT_EQ(l.Ghost.spriteOf(8193), 2);
}

TEST(TableSource, RejectedDefinitionsCarryTheCheckersReport) {
  TempHome home;
  struct Case {
    const char* what;
    QString text;
    QString reportPart;
  } cases[] = {
      {"no sakura name", QStringLiteral("PLG3\nunyu=b\n0:0\n10:0\n"), QStringLiteral("\\h側の名前がありません")},
      {"no surface 10", QStringLiteral("PLG3\nsakura=a,unyu=b\n0:0\n"), QStringLiteral("\\s[10]にスプライトが割り当てられていません")},
      {"legacy format", QStringLiteral("PLG2\nGHOST,a,b,BASIC,a.bmp\n"), QStringLiteral("PLG3")},
  };
  for (const Case& c : cases) {
    const mdlTableSource::LoadResult r = mdlTableSource::LoadTableGhost(home.write(QStringLiteral("t.txt"), c.text));
    // Loaded is false whatever the cause, and every report ends with the same closing line.
    EXPECT_FALSE(r.Loaded) << c.what;
    EXPECT_TRUE(r.Report.contains(c.reportPart)) << c.what << ": " << r.Report.toStdString();
    EXPECT_TRUE(r.Report.contains(QStringLiteral("エラーが発生しロードできませんでした。"))) << c.what;
  }
  // A missing file is not loaded either.
  EXPECT_FALSE(mdlTableSource::LoadTableGhost(home.file(QStringLiteral("missing.txt"))).Loaded);
}
