/*
 * Checks the text helpers behind the ghost list and the detail card: byte-width fitting in the
 * CP932 measure, the list line layout, the detail texts built from a ghost record, and full-width
 * conversion.
 */
#include <gtest/gtest.h>

#include "shared/text.h"
#include "kavrel/ghost_lines.h"
#include "platform/codepage.h"

using mdlGhostLines::FitToBytes;

TEST(GhostLines, FitToBytesCutsAndPadsToTheExactWidth) {
  struct Case {
    QString text;
    int width;
    QString expected;
  };
  // The cases follow one rule: characters are taken while they fit in width minus 2 bytes, then
  // one more character is taken, and spaces pad to the width. In the last case, "ghosts/" and
  // eight full-width characters make 23 bytes, one more makes 25, and a single space gives 26.
  const Case cases[] = {
      {"abc", 8, "abc     "},
      {"abcdef", 8, "abcdef  "},                    // w - 2 bytes: only padded
      {"abcdefg", 8, "abcdefg "},                   // one more taken, then padded
      {"abcdefghij", 8, "abcdefg "},                // cut
      {u"あいうえお"_qs, 8, u"あいうえ"_qs},           // full-width: 6 bytes, one more makes 8
      {u"あいうabc"_qs, 8, u"あいうa "_qs},
      {"", 8, "        "},
      {u"ghosts/長い長い名前のフォルダ/kiri.txt"_qs, 26, u"ghosts/長い長い名前のフォ "_qs},
  };
  for (const Case& c : cases) {
    const QString fitted = FitToBytes(c.text, c.width);
    EXPECT_EQ(fitted, c.expected) << c.text.toStdString();
    // Every result must measure exactly the asked width, with full-width characters counting two
    // bytes.
    EXPECT_EQ(platform::cp932Width(fitted), c.width) << c.text.toStdString();
  }
}

TEST(GhostLines, ListLineHasItsColumnsAndTheThreeDigitNumber) {
  mdlGhost::GhostRecord g;
  g.Enabled = true;
  g.PublishInFMO = true;
  g.SakuraName = u"霧島キリ"_qs;
  g.DefinitionPath = "/home/u/pl/ghosts/kiri/kiri.txt";
  // An enabled ghost published in FMO gets the filled circle and F:. The path is shown relative to
  // the home folder, and the index is padded to three digits.
  EXPECT_EQ(mdlGhostLines::ListLine(g, 7, false, "/home/u/pl/"),
            u"●./ghosts/kiri/kiri.txt    F:霧島キリ        007"_qs);
  g.Enabled = false;
  g.PublishInFMO = false;
  g.ErrorFlags = 2;
  g.SakuraName.clear();
  g.ListName = "(default)";
  // With no sakura name, the list name fills the column, cut short to fit before the error mark
  // (!). The third argument true switches the marks to the diamonds.
  EXPECT_EQ(mdlGhostLines::ListLine(g, 1, true, "/home/u/pl/"),
            u"◇./ghosts/kiri/kiri.txt     :(defaul (!)     001"_qs);
  g.Enabled = true;
  EXPECT_TRUE(mdlGhostLines::ListLine(g, 1, true, "/x/").startsWith(u"◆"_qs));
  g.Enabled = false;
  EXPECT_TRUE(mdlGhostLines::ListLine(g, 1234, false, "/x/").startsWith(u"×"_qs));
  // An index longer than three digits keeps only its last three.
  EXPECT_TRUE(mdlGhostLines::ListLine(g, 1234, false, "/x/").endsWith("234"));
}

TEST(GhostLines, DetailCardTexts) {
  mdlGhost::GhostRecord g;
  g.SakuraName = u"霧島キリ"_qs;
  g.UnyuName = u"ぽこ"_qs;
  g.Craftman = u"きりしま工房"_qs;
  g.HpName = u"キリのおうち"_qs;
  g.UpdateDate = "2026/12/01";
  g.Url = "http://example.org/kiri/";
  g.DefinitionPath = "/h/ghosts/kiri/kiri.txt";
  g.SurfaceFilePath = "/h/ghosts/kiri/kiri.png";
  g.SurfaceRange = {3, 14};
  g.SupportLevel = 2;
  g.SakuraAction = 1;
  g.Enabled = true;
  mdlGhostLines::GhostDetails d = mdlGhostLines::DetailsOf(g, "/h/");
  EXPECT_EQ(d.ghostName, u"霧島キリ＆ぽこ"_qs);
  EXPECT_EQ(d.gn, u"霧島キリ"_qs);
  EXPECT_EQ(d.craftMan, u" by きりしま工房\r\n\r\n[ キリのおうち ]"_qs);
  EXPECT_EQ(d.ver, "Ver.2026/12/01");
  EXPECT_FALSE(d.legacy);
  EXPECT_EQ(d.defLabel, u"▼DEF.: ./ghosts/kiri/kiri.txt"_qs);
  EXPECT_EQ(d.defTip, "DEF.: /h/ghosts/kiri/kiri.txt");
  EXPECT_EQ(d.sufLabel, u"▼SUF.: ./ghosts/kiri/kiri.png"_qs);
  EXPECT_EQ(d.fileName, "kiri.txt");
  // The range 3 to 14 counts 12 surfaces.
  EXPECT_EQ(d.sufCount, "TotalSurface:12[F]");
  EXPECT_TRUE(d.sakuraOk);
  EXPECT_TRUE(d.urlEnabled);
  EXPECT_TRUE(d.fmoTicked);  // not published
  EXPECT_FALSE(d.unExistTicked);

  // Long names break the line; a legacy definition says so; short addresses are no link.
  g.SakuraName = u"とても長い名前のゴースト"_qs;  // 24 bytes
  g.UpdateDate = "----/--/--";
  g.Url = "http";
  g.Craftman.clear();
  g.HpName.clear();
  g.SupportLevel = 1;
  g.SurfaceRange = {};
  d = mdlGhostLines::DetailsOf(g, "/h/");
  // A name this long moves the second name onto its own line.
  EXPECT_EQ(d.ghostName, u"とても長い名前のゴースト\r\n＆ぽこ"_qs);
  EXPECT_EQ(d.ver, "on Legacy Format");
  EXPECT_TRUE(d.legacy);
  EXPECT_FALSE(d.urlEnabled);
  EXPECT_EQ(d.craftMan, "\r\n");
  EXPECT_EQ(d.sufCount, "TotalSurface:0[c]");
}

TEST(GhostLines, FullWidthTurnsHalfWidthFormsIntoTheirWideForms) {
  // Letters, digits and the space widen. A half-width kana with a voiced mark joins into one wide
  // character, while the semi-voiced mark after ｷ stays a separate wide mark. The kanji is left as
  // is.
  EXPECT_EQ(text::fullWidth(u"Abc 1ｶﾞｷﾟ漢"_qs), u"Ａｂｃ　１ガキ゜漢"_qs);
}
