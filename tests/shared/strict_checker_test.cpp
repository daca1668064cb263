/*
 * Drives the strict checker of ghost definition files through temporary folders. Each test writes
 * a definition, often with a white sprite sheet beside it, then calls CheckDefinition and compares
 * the report's lines, rendered as text, with the expected findings. Later tests call
 * MeasureSpriteSheet and MeasureSurfaceFile directly on a GhostUnderTest to check sprite counts,
 * use rates and the size table of the sheet file. The last one checks Report itself. Expected
 * lines are built with the severity helpers so that they match what ReportLine::text() yields.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include "shared/strict_checker.h"
#include "test_support.h"

using namespace mdlChecker;
using testing_support::TempHome;

namespace {

// Every definition starts with this line. The "no head" case leaves it out and gets one error, yet
// still loads.
const QString kHead = QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\n");
// A definition that draws no finding at all by itself (its sheet is written by the test).
const QString kClean = QStringLiteral(
    "sakura=さくら\nunyu=うにゅう\ncraftman=作者\nupdate=2003/07/09\nsurfacefile=ghost.png\nsurface=0-11:*\n");

// Flattens a report into the rendered text of each line, in the order the lines were added.
QStringList lines(const Report& r) {
  QStringList out;
  for (const ReportLine& l : r.Lines) out << l.text();
  return out;
}

// Readable in a failure message.
std::string shown(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }

// Each helper puts a message behind its severity's label, the same label that Report::Text() shows
// before a message of that severity.
QString err(const QString& m) { return SeverityLabel(kError) + m; }
QString warn(const QString& m) { return SeverityLabel(kWarning) + m; }
QString note(const QString& m) { return SeverityLabel(kNote) + m; }
QString advice(const QString& m) { return SeverityLabel(kAdvice) + m; }

// The checker's grid cells are 48 by 64 pixels, as the measuring tests show. So 576 by 64 holds 12
// cells, as many as kClean's surfaces 0-11.
void writeSheet(const TempHome& home, const QString& name, int w, int h, const char* format = "PNG") {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  ASSERT_TRUE(img.save(home.file(name), format));
}

}  // namespace

// Each case gets a fresh folder and expects the whole report, line by line, and whether loading
// succeeded. Keys appended after kClean replace its earlier values, so "surfacefile=gone.png"
// overrides ghost.png.
TEST(StrictChecker, ReportsEveryFindingOfADefinition) {
  // This closing error follows the findings in every case that stops loading, as the missing-name
  // and missing-surface cases show.
  const QString cannot = err(QStringLiteral("エラーが発生しロードできませんでした。"));
  struct Case {
    const char* name;
    QString body;  // written after the first line unless `noHead`
    bool loaded;
    QStringList expected;
    bool noHead = false;
  };
  // Surfaces 0 and 10 both need a sprite: "only 0:0" lacks 10, and "no surfaces" lacks both and
  // reports 0 before 10. A surface defined again gets one advice per earlier definition, so three
  // rows of 40:5 give 0 + 1 + 2 = 3 lines. A "/EOF" line ends reading, and lines starting with "/"
  // are skipped.
  const std::vector<Case> cases = {
      {"clean", kClean, true, {}},
      {"no head", kClean, true, {err(QStringLiteral("ファイルが「PLG3」の４文字で始まっていません。"))}, true},
      {"no sakura",
       QStringLiteral("unyu=うにゅう\ncraftman=a\nupdate=2003/07/09\nsurfacefile=ghost.png\nsurface=0-11:*\n"),
       false,
       {err(QStringLiteral("\\h側の名前がありません")), cannot}},
      {"no unyu",
       QStringLiteral("sakura=さくら\ncraftman=a\nupdate=2003/07/09\nsurfacefile=ghost.png\nsurface=0-11:*\n"),
       false,
       {err(QStringLiteral("\\u側の名前がありません")), cannot}},
      {"only 0:0",
       QStringLiteral("sakura=さくら\nunyu=うにゅう\ncraftman=a\nupdate=2003/07/09\nsurfacefile=ghost.png\n0:0\n"),
       false,
       {err(QStringLiteral("\\s[10]にスプライトが割り当てられていません")), cannot}},
      {"no surfaces",
       QStringLiteral("sakura=さくら\nunyu=うにゅう\ncraftman=a\nupdate=2003/07/09\nsurfacefile=ghost.png\n"),
       false,
       {err(QStringLiteral("\\s[0]にスプライトが割り当てられていません")),
        err(QStringLiteral("\\s[10]にスプライトが割り当てられていません")), cannot}},
      {"short date", kClean + QStringLiteral("update=2001/1/5\n"), true,
       {warn(QStringLiteral("キー[update]の値がYYYY/MM/DDの10文字の文字列ではありません"))}},
      {"supported full", kClean + QStringLiteral("supported=full\n"), true, {}},
      {"supported normal", kClean + QStringLiteral("supported=NORMAL\n"), true, {}},
      {"supported x", kClean + QStringLiteral("supported=x\n"), true,
       {warn(QStringLiteral("キー[supported]の値[x]は不正です。"))}},
      {"sakura-action ok", kClean + QStringLiteral("sakura-action=OK\n"), true, {}},
      {"sakura-action yes", kClean + QStringLiteral("sakura-action=yes\n"), true,
       {warn(QStringLiteral("キー[sakura-action]の値[yes]は不正です。"))}},
      {"sakura_action", kClean + QStringLiteral("sakura_action=OK\n"), true,
       {note(QStringLiteral("キー[sakura_action]はキー[sakura-action]が正しいと思われます"))}},
      {"sakura2 same", kClean + QStringLiteral("sakura2=さくら\n"), true,
       {note(QStringLiteral("Sakura2とSakuraが一致しており、この指定は無意味です"))}},
      {"no surface file", QString(kClean).replace(QStringLiteral("surfacefile=ghost.png\n"), QString()), true,
       {err(QStringLiteral("サーフィスファイルが指定されていません。"))}},
      {"short surface file", kClean + QStringLiteral("surfacefile=a.bm\n"), true,
       {err(QStringLiteral("サーフィスファイルが指定されていません。"))}},
      {"tif surface file", kClean + QStringLiteral("surfacefile=face.tif\n"), true,
       {warn(QStringLiteral("誤ったサーフィスファイルを指定しています"))}},
      {"missing surface file", kClean + QStringLiteral("surfacefile=gone.png\n"), true,
       {warn(QStringLiteral("サーフィスファイルが存在しません"))}},
      {"other base name", kClean + QStringLiteral("surfacefile=other.png\n"), true,
       {note(QStringLiteral("サーフィスファイル名と定義ファイル名が別名です"))}},
      {"no date", QString(kClean).replace(QStringLiteral("update=2003/07/09\n"), QString()), true,
       {note(QStringLiteral("更新日付がありません"))}},
      {"no craftman", QString(kClean).replace(QStringLiteral("craftman=作者\n"), QString()), true,
       {warn(QStringLiteral("ゴースト制作者の名前がありません"))}},
      {"ftp url", kClean + QStringLiteral("url=ftp://x.jp/\n"), true,
       {note(QStringLiteral("URLが不正です（httpから始まっていません）"))}},
      {"http and https urls", kClean + QStringLiteral("url=http://x.jp/\nurl=https://x.jp/\n"), true, {}},
      {"blank blocks", kClean + QStringLiteral("craftman=a,,,\n"), true,
       {advice(QStringLiteral("空白ブロックは3個ありました"))}},
      {"word", kClean + QStringLiteral("hello\n"), true, {note(QStringLiteral("[hello]は解釈できない単語です"))}},
      // Brackets stay part of the item: "[20" reads as 0, so this names surface 0 again.
      {"brackets stay", kClean + QStringLiteral("[20:5]\n"), true,
       {advice(QStringLiteral("サーフィス\\s[0]は複数回指定されています"))}},
      {"surface beyond 16 bits", kClean + QStringLiteral("40000:1\n"), true,
       {note(QStringLiteral("[40000:1]は解釈できない単語です"))}},
      {"repeated once", kClean + QStringLiteral("surface=30-33:1\nsurface=32:5\n"), true,
       {advice(QStringLiteral("サーフィス\\s[32]は複数回指定されています"))}},
      {"repeated three times", kClean + QStringLiteral("40:5\n40:5\n40:5\n"), true,
       {advice(QStringLiteral("サーフィス\\s[40]は複数回指定されています")),
        advice(QStringLiteral("サーフィス\\s[40]は複数回指定されています")),
        advice(QStringLiteral("サーフィス\\s[40]は複数回指定されています"))}},
      {"after EOF ignored", kClean + QStringLiteral("/EOF\nhello\nsupported=x\n"), true, {}},
      {"comment ignored", kClean + QStringLiteral("/ comment\n"), true, {}},
  };
  for (const Case& c : cases) {
    TempHome home;
    // other.png is one cell and exists. So the "other base name" case draws only its name note,
    // with no missing-file warning.
    writeSheet(home, QStringLiteral("ghost.png"), 576, 64);
    writeSheet(home, QStringLiteral("other.png"), 48, 64);
    const QString path = home.write(QStringLiteral("ghost.txt"), (c.noHead ? QString() : kHead) + c.body);
    const CheckResult r = CheckDefinition(path);
    EXPECT_EQ(r.Loaded, c.loaded) << c.name;
    // Joined text rather than lists puts the whole report into a failure message.
    EXPECT_EQ(shown(lines(r.DefinitionReport)), shown(c.expected)) << c.name;
  }
}

// A junk file repeats one finding without end: each kind is cut at 1000 lines, and one closing
// line counts what was left out of all kinds together.
TEST(StrictChecker, ReportLinesAreCappedPerKind) {
  // The closing line is itself an advice line, and %1 takes the total left out of all kinds.
  const QString closing = QStringLiteral("同じ種類の指摘が多すぎるため、ほか%1行を省略しました");
  QString words, repeats, keys;
  // 1500 distinct unreadable words give one note each, 500 of them past the cap.
  for (int i = 0; i < 1500; ++i) words += QStringLiteral("junk%1\n").arg(i);
  for (int i = 0; i < 50; ++i) repeats += QStringLiteral("40:5\n");  // 0 + 1 + ... + 49 = 1225 lines
  // 1001 bad values of supported give one warning each, one of them past the cap.
  for (int i = 0; i < 1001; ++i) keys += QStringLiteral("supported=x\n");
  struct Case {
    const char* name;
    QString body;
    int notes, advice, warnings;
    qint64 leftOut;  // 0: no closing line
  } cases[] = {
      {"words up to the cap", words.section('\n', 0, 999) + '\n', 1000, 0, 0, 0},
      {"words past the cap", words, 1000, 0, 0, 500},
      {"repeated surfaces", repeats, 0, 1000, 0, 225},
      {"key values", keys, 0, 0, 1000, 1},
      {"every kind", words + repeats + keys, 1000, 1000, 1000, 726},
  };
  // section(0, 999) keeps exactly the first 1000 words, right at the cap. The "every kind" case
  // sums the overflow 500 + 225 + 1 = 726 into one closing line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    writeSheet(home, QStringLiteral("ghost.png"), 576, 64);
    // kClean draws no finding by itself, so every counted line comes from the appended body.
    const CheckResult r = CheckDefinition(home.write(QStringLiteral("ghost.txt"), kHead + kClean + c.body));
    EXPECT_TRUE(r.Loaded);
    const Report& report = r.DefinitionReport;
    EXPECT_EQ(report.count(kNote), c.notes);
    EXPECT_EQ(report.count(kWarning), c.warnings);
    const QStringList all = lines(report);
    // Without overflow, no line may mention leaving lines out. With overflow, the closing line
    // adds one advice line beyond the capped count, so "words past the cap" expects one advice.
    if (c.leftOut == 0) {
      EXPECT_EQ(report.count(kAdvice), c.advice);
      EXPECT_FALSE(all.join('\n').contains(QStringLiteral("省略")));
    } else {
      EXPECT_EQ(report.count(kAdvice), c.advice + 1);
      EXPECT_EQ(all.count(advice(closing.arg(c.leftOut))), 1);
    }
  }
}

// Several keys may share a line, separated by commas. A whole line in double quotes keeps its
// comma inside the value, quotes around a single value are dropped, and "%username" leaves
// UserName empty.
TEST(StrictChecker, ReadsTheGhostUnderTest) {
  TempHome home;
  writeSheet(home, QStringLiteral("Ghost.PNG"), 576, 64);
  const QString path = home.write(QStringLiteral("ghost.txt"),
                                  kHead + QStringLiteral("sakura=さくら,unyu=うにゅう,sakura2=春菜\n\"ghostname=テスト, ゴースト\"\n"
                                                         "user=%username\ncraftman=\"作者\"\nurl=http://x.jp/\nhpname=家\n"
                                                         "update=2001/1/05\nsupported=expand\nsakura-action=NG\n"
                                                         "surfacefile=ghost.png\nsurface=0-2:+\n10:+\n20-21:7\n"));
  const CheckResult r = CheckDefinition(path);
  ASSERT_TRUE(r.Loaded) << r.DefinitionReport.Text().toStdString();
  const GhostUnderTest& g = r.Ghost;
  EXPECT_EQ(g.GhostName, QStringLiteral("テスト, ゴースト"));
  // GhostId joins the two names with a comma.
  EXPECT_EQ(g.GhostId, QStringLiteral("さくら,うにゅう"));
  EXPECT_EQ(g.Sakura2Name, QStringLiteral("春菜"));
  EXPECT_TRUE(g.UserName.isEmpty());
  EXPECT_EQ(g.Craftman, QStringLiteral("作者"));
  // The date is stored zero-padded, though the short spelling still draws the one warning checked
  // at the end.
  EXPECT_EQ(g.UpdateDate, QStringLiteral("2001/01/05"));
  EXPECT_EQ(g.SupportLevel, 3);
  EXPECT_EQ(g.SakuraAction, 2);
  // The sheet is found without regard to case, as ghost folders come from Windows.
  EXPECT_EQ(g.SurfaceFilePath, home.file(QStringLiteral("Ghost.PNG")));
  EXPECT_EQ(g.DefinitionPath, path);
  // 0-2:+ gives sprites 0, 1 and 2, and 10:+ goes on with 3. 20-21:7 puts both surfaces on 7,
  // making six surfaces.
  EXPECT_EQ(g.Surfaces.size(), 6u);
  // Surface 5 is not defined and resolves to -2. The negative surface -3 resolves to -1.
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 1}, {2, 2}, {10, 3}, {20, 7}, {21, 7}, {5, -2}, {-3, -1}};
  for (auto [surface, sprite] : expected) EXPECT_EQ(ResolveCheckedSurface(g, surface), sprite) << surface;
  // SpriteTable is indexed by surface number.
  EXPECT_EQ(SpriteTable(g)[10], 3);
  EXPECT_EQ(shown(lines(r.DefinitionReport)), shown({warn(QStringLiteral("キー[update]の値がYYYY/MM/DDの10文字の文字列ではありません"))}));
}

// A path that does not exist gives one error line, ended by CRLF like every line of Text(), and no
// load.
TEST(StrictChecker, MissingFileIsOneError) {
  const CheckResult r = CheckDefinition(QStringLiteral("/nonexistent/ghost.txt"));
  EXPECT_FALSE(r.Loaded);
  EXPECT_EQ(r.DefinitionReport.Text(), err(QStringLiteral("ファイルがありません")) + QStringLiteral("\r\n"));
}

// kClean already defines surface 0, so the rows 0:9 and then 0:4 redefine it. The last row sets
// the sprite for both ResolveCheckedSurface and SpriteTable.
TEST(StrictChecker, LaterRowOfASurfaceWins) {
  TempHome home;
  writeSheet(home, QStringLiteral("ghost.png"), 576, 64);
  const CheckResult r = CheckDefinition(home.write(QStringLiteral("ghost.txt"), kHead + kClean + QStringLiteral("0:9\n0:4\n")));
  EXPECT_EQ(ResolveCheckedSurface(r.Ghost, 0), 4);
  EXPECT_EQ(SpriteTable(r.Ghost)[0], 4);
}

// One surface on the one sprite of a 48 by 64 sheet keeps the use rate at 100%, so the size
// finding is the only line. Sizes are shown in whole kilobytes: 100*1024+1023 bytes is 100 and
// draws nothing. 120, 600, 1000, 1500 and 2001 step through advice, note, note, warning and
// warning.
TEST(StrictChecker, SizeTableOfTheSheetFile) {
  GhostUnderTest g;
  g.Surfaces = {{0, 0}};
  struct Case {
    qint64 bytes;
    int severity;  // -1: nothing
    QString message;
  };
  const std::vector<Case> cases = {
      {100 * 1024 + 1023, -1, {}},
      {120 * 1024, kAdvice, QStringLiteral("サーフィスファイルが120キロと大きくなっています")},
      {600 * 1024, kNote, QStringLiteral("サーフィスファイルが600キロと大きくなっています")},
      {1000 * 1024, kNote, QStringLiteral("サーフィスファイルが1000キロと巨大です")},
      {1500 * 1024, kWarning,
       QStringLiteral("サーフィスファイルが1500キロと危険な状態です。\r\n　　　　　１トンクラス以上のＰＬＧは保証されていません。")},
      {2001 * 1024, kWarning,
       QStringLiteral("サーフィスファイルが2001キロと非常に危険な状態です。\r\n　　　　　ツールによっては不正終了の可能性もあり得ます。")},
  };
  for (const Case& c : cases) {
    const SheetMeasure m = MeasureSpriteSheet(g, QSize(48, 64), c.bytes);
    if (c.severity < 0) {
      EXPECT_TRUE(m.PictureReport.isEmpty()) << c.bytes;
      continue;
    }
    ASSERT_EQ(m.PictureReport.Lines.size(), 1u) << c.bytes;
    EXPECT_EQ(m.PictureReport.Lines[0].Severity, c.severity) << c.bytes;
    EXPECT_EQ(m.PictureReport.Lines[0].Message, c.message) << c.bytes;
  }
}

// 96/48 by 128/64 is 4 cells. Only sprites 0 and 1 are used, so the rate is 2 of 4 = 50%, below
// the 60% note. Sprite 4, named by surfaces 11 and 12, draws one warning for each. Surface 13 with
// -1 counts as a surface but uses no sprite.
TEST(StrictChecker, MeasuresSpritesUseAndMissingSprites) {
  GhostUnderTest g;
  // 96 x 128 holds 4 sprites; two surfaces point past them.
  g.Surfaces = {{0, 0}, {1, 0}, {20, 0}, {10, 1}, {11, 4}, {12, 4}, {13, -1}};
  const SheetMeasure m = MeasureSpriteSheet(g, QSize(96, 128), 0);
  EXPECT_EQ(m.Sprites, 4);
  EXPECT_EQ(m.UsedSprites, 2);
  EXPECT_EQ(m.UsageRate, 50);
  // Sprite 0 is used by surfaces 0, 1 and 20 and records 20, the last of them. An unused sprite
  // records -2.
  EXPECT_EQ(m.SurfaceOfSprite[0], 20);
  EXPECT_EQ(m.SurfaceOfSprite[1], 10);
  EXPECT_EQ(m.SurfaceOfSprite[2], -2);
  EXPECT_EQ(m.UseCount[0], 3);
  EXPECT_EQ(shown(lines(m.PictureReport)),
            shown({warn(QStringLiteral("存在しないスプライトIDです。SpriteID=4。")),
                         warn(QStringLiteral("存在しないスプライトIDです。SpriteID=4。")),
                         note(QStringLiteral("スプライト使用率が６割を切っています。軽量化を考慮して下さい"))}));
  // The info line counts all 7 surfaces. Passing true appends the right-click support mark.
  EXPECT_EQ(m.InfoLine(false), QStringLiteral("サーフィス定義数:7　　スプライト定義数：4　　スプライト使用率：50%"));
  EXPECT_EQ(m.InfoLine(true),
            QStringLiteral("サーフィス定義数:7　　スプライト定義数：4　　スプライト使用率：50%　　右クリックサポートＯＫ"));
}

TEST(StrictChecker, UsageRateRoundsHalvesUpAndSmallSheetsCountOneSprite) {
  GhostUnderTest g;
  // Five surfaces each get their own sprite, and 192 by 128 holds 4 by 2 = 8 cells.
  g.Surfaces = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  // 5 of 8 sprites: 62.5 % rounds to 63, no note.
  SheetMeasure m = MeasureSpriteSheet(g, QSize(192, 128), 0);
  EXPECT_EQ(m.UsageRate, 63);
  EXPECT_TRUE(m.PictureReport.isEmpty());
  // A sheet smaller than a cell still counts one sprite.
  g.Surfaces = {{0, 0}};
  // 20 by 20 holds no whole cell but counts as one, so the rate is 1 of 1 = 100%.
  m = MeasureSpriteSheet(g, QSize(20, 20), 0);
  EXPECT_EQ(m.Sprites, 1);
  EXPECT_EQ(m.UsageRate, 100);
}

TEST(StrictChecker, MeasuresTheRealSheetFile) {
  TempHome home;
  // A big uncompressed sheet: the size warning comes from the file's real length.
  writeSheet(home, QStringLiteral("ghost.bmp"), 480, 1024, "BMP");
  // The exact length depends on how the BMP is written. The assertions pin it between 1000 and
  // 2000 KB, the range whose warning is checked below.
  const qint64 kb = QFileInfo(home.file(QStringLiteral("ghost.bmp"))).size() / 1024;
  ASSERT_GT(kb, 1000);
  ASSERT_LE(kb, 2000);
  const CheckResult r = CheckDefinition(home.write(
      QStringLiteral("ghost.txt"), kHead + QString(kClean).replace(QStringLiteral("ghost.png"), QStringLiteral("ghost.bmp"))));
  ASSERT_TRUE(r.Loaded);
  QImage picture;
  bool loaded = false;
  // Reads the sheet named by the loaded definition and hands back the picture and whether it
  // decoded, as well as the measure.
  const SheetMeasure m = MeasureSurfaceFile(r.Ghost, picture, loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(picture.size(), QSize(480, 1024));
  // 480/48 by 1024/64 = 10 by 16 = 160 cells.
  EXPECT_EQ(m.Sprites, 160);
  ASSERT_FALSE(m.PictureReport.isEmpty());
  EXPECT_EQ(m.PictureReport.Lines[0].Severity, kWarning);
  EXPECT_TRUE(m.PictureReport.Lines[0].Message.startsWith(QStringLiteral("サーフィスファイルが") + QString::number(kb) + QStringLiteral("キロと危険な状態です。\r\n")));
}

TEST(StrictChecker, UndecodableSheetIsReportedAndMeasuredAsTheEmptyGrid) {
  TempHome home;
  home.writeBytes(QStringLiteral("ghost.png"), QByteArray("not a picture"));
  const CheckResult r = CheckDefinition(home.write(QStringLiteral("ghost.txt"), kHead + kClean));
  ASSERT_TRUE(r.Loaded);
  QImage picture;
  // loaded starts true so the test sees MeasureSurfaceFile set it to false.
  bool loaded = true;
  const SheetMeasure m = MeasureSurfaceFile(r.Ghost, picture, loaded);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(picture.isNull());
  EXPECT_EQ(m.Sprites, 60);
  // The sheet's use is still measured, on the grid's 60 cells.
  EXPECT_EQ(shown(lines(m.PictureReport)), shown({warn(QStringLiteral("誤ったサーフィスファイルを指定しています")),
                                                 note(QStringLiteral("スプライト使用率が６割を切っています。軽量化を考慮して下さい"))}));
}

// An empty report's Worst is -1, and among advice, warning and note the warning ranks worst.
// Text() renders lines in the order added, each ending in CRLF.
TEST(StrictChecker, ReportTextAndWorstSeverity) {
  Report r;
  EXPECT_EQ(r.Worst(), -1);
  r.add(kAdvice, QStringLiteral("a"));
  r.add(kWarning, QStringLiteral("b"));
  r.add(kNote, QStringLiteral("c"));
  EXPECT_EQ(r.Worst(), kWarning);
  EXPECT_EQ(r.count(kNote), 1);
  EXPECT_EQ(r.Text(), QStringLiteral(" [お節介]:a\r\n [警　告]:b\r\n [注　意]:c\r\n"));
}
