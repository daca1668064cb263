/*
 * Feeds the same definition text to two readers and compares the results. The readers are the
 * viewer's loader in mdlGhost and the strict checker in mdlChecker. Each case writes kBase plus
 * its own lines into a fresh temporary home, with a plain surface sheet beside it. Each reader's
 * result is gathered into a Seen record, and one accessor per case picks the field compared for
 * both readers. The checker's report lines must equal the case's findings. A second test reads
 * single surface items under each reader's rules through definitionKeys::readSurfaceItem. The
 * loader shares a global ghost table, so it is reset before each load and after the test.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <vector>

#include "shared/definition_keys.h"
#include "shared/ghost_def.h"
#include "shared/strict_checker.h"
#include "test_support.h"

using testing_support::TempHome;

namespace {

// A definition the checker finds nothing in; each case adds its lines after it.
const QString kBase = QStringLiteral(
    "PLG3:Pelorin-Ghost for Ver.3\n"
    "sakura=さくら\nunyu=うにゅう\ncraftman=作者\nupdate=2003/07/09\nsurfacefile=ghost.png\nsurface=0-11:*\n");

// What one reader made of a definition, in the terms both share.
struct Seen {
  mdlGhost::GhostRecord g;
  // Only the checker fills this; the loader leaves it empty, which the GhostName case relies on.
  QString ghostName;
  int surface20 = -2;
  // Alias and sequence row counts come only from the loader, so the checker's Seen keeps 0 here.
  int aliasRows = 0;
  int sequenceRows = 0;
  // Only the checker has a report; each line is its severity label followed by the message.
  QStringList report;
};

// first == 0 marks an empty range; otherwise the range is inclusive, so first 3 and last 3 give
// one row.
int rowsIn(const mdlGhost::RowRange& r) { return r.first == 0 ? 0 : r.last - r.first + 1; }

Seen viaLoader(const QString& path) {
  // The table is reset before each load, so the index LoadGhostDefinition returns refers to this
  // file alone. A zero index means the load failed.
  mdlGhost::ResetGhostTable();
  const int i = mdlGhost::LoadGhostDefinition(path);
  EXPECT_NE(i, 0);
  Seen s;
  s.g = mdlGhost::GetGhost(i);
  // Asks the loaded ghost which sprite surface 20 resolves to; the surface cases compare this
  // number.
  s.surface20 = mdlGhost::ResolveSurface(i, -1, 20);
  s.aliasRows = rowsIn(s.g.AliasRange);
  s.sequenceRows = rowsIn(s.g.SequenceRange);
  return s;
}

Seen viaChecker(const QString& path) {
  const mdlChecker::CheckResult r = mdlChecker::CheckDefinition(path);
  EXPECT_TRUE(r.Loaded);
  Seen s;
  s.g = r.Ghost;
  s.ghostName = r.Ghost.GhostName;
  s.surface20 = mdlChecker::ResolveCheckedSurface(r.Ghost, 20);
  for (const mdlChecker::ReportLine& l : r.DefinitionReport.Lines) s.report << l.text();
  return s;
}

// The expected findings are built from the checker's own labels, so a change in label text cannot
// break the cases by itself.
QString warn(const QString& m) { return mdlChecker::SeverityLabel(mdlChecker::kWarning) + m; }
QString note(const QString& m) { return mdlChecker::SeverityLabel(mdlChecker::kNote) + m; }
QString advice(const QString& m) { return mdlChecker::SeverityLabel(mdlChecker::kAdvice) + m; }

QString number(int n) { return QString::number(n); }

}  // namespace

// Every key, and its odd forms, through the viewer's loader and the strict checker: the keys
// are one table, and only the readers' own rules tell their results apart.
TEST(DefinitionKeys, BothReadersReadEveryKey) {
  // Both date cases expect this warning: "2001/1/5" is still read and zero-filled, while "01/05"
  // is refused and the date from kBase is kept.
  const QString shortDate = warn(QStringLiteral("キー[update]の値がYYYY/MM/DDの10文字の文字列ではありません"));
  struct Case {
    const char* name;
    QString lines;
    // The same accessor is applied to both readers' results, so one case compares one field across
    // both.
    QString (*field)(const Seen&);
    QString viewer;
    QString checker;
    QStringList findings;  // the checker's report
  };
  // In these cases a comma joins two items on one line, as in "supported=c,supported=x". The
  // viewer keeps level 1 from "c" after refusing "x". "Expand" is level 3 only to the checker; the
  // viewer leaves it at 0. Any sakura-action other than NG reads as OK (1) to the viewer, but
  // stays 0 to the checker.
  const std::vector<Case> cases = {
      {"any case, the last one wins", "SAKURA=あ\nSakura=い", [](const Seen& s) { return s.g.SakuraName; }, "い", "い", {}},
      {"unyu", "Unyu=ケロ", [](const Seen& s) { return s.g.UnyuName; }, "ケロ", "ケロ", {}},
      {"sakura2", "sakura2=春菜", [](const Seen& s) { return s.g.Sakura2Name; }, "春菜", "春菜", {}},
      {"ghostname is the checker's alone", "GhostName=テスト", [](const Seen& s) { return s.ghostName; }, "", "テスト", {}},
      {"user", "user=あなた", [](const Seen& s) { return s.g.UserName; }, "あなた", "あなた", {}},
      {"quotes around the value go", "craftman=\"工房\"", [](const Seen& s) { return s.g.Craftman; }, "工房", "工房", {}},
      {"an empty value says nothing", "inform=a\ninform=\ninform=\"\"", [](const Seen& s) { return s.g.Inform; }, "a", "a", {}},
      {"blanks around the item go", "  hpname=家\t", [](const Seen& s) { return s.g.HpName; }, "家", "家", {}},
      {"a blank before = makes another key", "url =http://x.jp/", [](const Seen& s) { return s.g.Url; }, "", "", {}},
      {"surfacefile", "SurfaceFile=gone.png", [](const Seen& s) { return s.g.SurfaceFilePath; }, "", "",
       {warn(QStringLiteral("サーフィスファイルが存在しません"))}},
      {"a short date is filled", "update=2001/1/5", [](const Seen& s) { return s.g.UpdateDate; }, "2001/01/05", "2001/01/05",
       {shortDate}},
      {"a date in blanks", "update= 2001/12/05 ", [](const Seen& s) { return s.g.UpdateDate; }, "2001/12/05", "2001/12/05", {}},
      {"no date keeps the earlier", "update=01/05", [](const Seen& s) { return s.g.UpdateDate; }, "2003/07/09", "2003/07/09",
       {shortDate}},
      {"expand is a level to the checker only", "supported=Expand", [](const Seen& s) { return number(s.g.SupportLevel); }, "0",
       "3", {}},
      {"supported in blanks", "supported= Full", [](const Seen& s) { return number(s.g.SupportLevel); }, "2", "2", {}},
      {"an unknown level keeps the earlier", "supported=c,supported=x", [](const Seen& s) { return number(s.g.SupportLevel); },
       "1", "1", {warn(QStringLiteral("キー[supported]の値[x]は不正です。"))}},
      {"a blank level", "supported=\" \"", [](const Seen& s) { return number(s.g.SupportLevel); }, "0", "0",
       {warn(QStringLiteral("キー[supported]の値[ ]は不正です。"))}},
      {"sakura-action NG", "sakura-action=NG", [](const Seen& s) { return number(s.g.SakuraAction); }, "2", "2", {}},
      {"sakura-action ok in any case", "SAKURA-ACTION=ok", [](const Seen& s) { return number(s.g.SakuraAction); }, "1", "1", {}},
      {"any other action is OK to the viewer", "sakura-action=yes", [](const Seen& s) { return number(s.g.SakuraAction); }, "1",
       "0", {warn(QStringLiteral("キー[sakura-action]の値[yes]は不正です。"))}},
      {"a misspelt key reads as nothing", "sakura_action=NG", [](const Seen& s) { return number(s.g.SakuraAction); }, "0", "0",
       {note(QStringLiteral("キー[sakura_action]はキー[sakura-action]が正しいと思われます"))}},
      {"surface", "surface=20:5", [](const Seen& s) { return number(s.surface20); }, "5", "5", {}},
      {"a repeated surface", "Surface=20:5,surface=20:6", [](const Seen& s) { return number(s.surface20); }, "6", "6",
       {advice(QStringLiteral("サーフィス\\s[20]は複数回指定されています"))}},
      {"alias is the viewer's alone", "alias=[sakura.20=1]", [](const Seen& s) { return number(s.aliasRows); }, "1", "0", {}},
      {"sequential is the viewer's alone", "Sequential=[3=4>5]", [](const Seen& s) { return number(s.sequenceRows); }, "1", "0",
       {}},
  };
  // Empty options put the loader in its default mode before any case loads.
  mdlGhost::SetGhostTableOptions({});
  for (const Case& c : cases) {
    TempHome home;
    // 576 by 64 pixels in 48 by 64 cells gives 12 sprites. That is exactly enough for kBase's
    // surface=0-11, so the base raises no finding.
    QImage sheet(576, 64, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    ASSERT_TRUE(sheet.save(home.file(QStringLiteral("ghost.png")), "PNG"));
    // The trailing newline ends the case's last line like every other line.
    const QString path = home.write(QStringLiteral("ghost.txt"), kBase + c.lines + QStringLiteral("\n"));
    const Seen viewer = viaLoader(path);
    const Seen checker = viaChecker(path);
    EXPECT_EQ(c.field(viewer), c.viewer) << c.name;
    EXPECT_EQ(c.field(checker), c.checker) << c.name;
    EXPECT_EQ(checker.report, c.findings) << c.name << "\n" << checker.report.join(QLatin1Char('\n')).toStdString();
  }
  // Empties the shared table so later tests start without these ghosts.
  mdlGhost::ResetGhostTable();
}

namespace {

// Formats an item as "from-to:" followed by "*" for Same, "+" for Next or the fixed sprite number.
// A refused item shows as "none".
QString shown(const std::optional<definitionKeys::SurfaceItem>& item) {
  if (!item) return QStringLiteral("none");
  const QString range = QStringLiteral("%1-%2:").arg(item->from).arg(item->to);
  switch (item->sprite) {
    case definitionKeys::SurfaceItem::Sprite::Same: return range + QLatin1Char('*');
    case definitionKeys::SurfaceItem::Sprite::Next: return range + QLatin1Char('+');
    case definitionKeys::SurfaceItem::Sprite::Fixed: break;
  }
  return range + QString::number(item->fixed);
}

}  // namespace

// One syntax of surface items; the viewer forgives brackets and range ends below every surface.
TEST(DefinitionKeys, SurfaceItemsUnderEachReadersRules) {
  struct Case {
    QString item;
    QString viewer;
    QString checker;
  };
  // Worked rules: a range end below its start is raised to the start ("5-3" gives 5-5), and a
  // missing end does the same. "x" reads as 0. Numbers round ties to even, so 2.5 and 1.5 both
  // give 2. Only the viewer drops the bracket, while the checker reads "[4" as 0. Values outside
  // 16 bits are refused, except that the viewer treats "-40000" as an end below the start.
  const std::vector<Case> cases = {
      {"5", "none", "none"},
      {" 5:7 ", "5-5:7", "5-5:7"},
      {"0-2:+", "0-2:+", "0-2:+"},
      {"5-3:*", "5-5:*", "5-5:*"},
      {"3-:4", "3-3:4", "3-3:4"},
      {"x:3", "0-0:3", "0-0:3"},
      {"2.5:1.5", "2-2:2", "2-2:2"},
      {"[4-5:9]", "4-5:9", "0-5:9"},
      {"3-40000:1", "none", "none"},
      {"3--40000:1", "3-3:1", "none"},
      {"40000:1", "none", "none"},
      {"1:40000", "none", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(definitionKeys::readSurfaceItem(c.item, definitionKeys::kViewerRules)), c.viewer) << c.item.toStdString();
    EXPECT_EQ(shown(definitionKeys::readSurfaceItem(c.item, definitionKeys::kStrictRules)), c.checker) << c.item.toStdString();
  }

  // Next sprites run up to the last 16-bit one and no further.
  const definitionKeys::SurfaceItem next = *definitionKeys::readSurfaceItem(QStringLiteral("0-2:+"), definitionKeys::kStrictRules);
  // A Next item over surfaces 0 to 2 needs three sprites. After 32764 they still fit within the
  // largest 16-bit value, 32767, but after 32765 they do not.
  EXPECT_TRUE(next.fitsAfter(32764));
  EXPECT_FALSE(next.fitsAfter(32765));
  // Surface 1 of an item starting at surface 0 with base 40 gets sprite 41, one step per surface.
  EXPECT_EQ(next.spriteOf(1, 40), 41);
}
