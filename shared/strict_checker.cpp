/*
 * Checks a definition file strictly and measures its sprite sheet. CheckDefinition reads the file
 * item by item through a Reader, which fills a GhostUnderTest and adds findings to a Report. It
 * then checks the names, surface file, surfaces 0 and 10, date, author and URL, and sets Loaded
 * only when nothing fatal was found. MeasureSurfaceFile loads the sheet that check found and
 * passes its size to MeasureSpriteSheet, which grades file size and sprite use.
 * RunningGhostHasSakura asks the FMO client whether a sakura name is running.
 */
#include "strict_checker.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "shared/datapath.h"
#include "shared/definition_keys.h"
#include "shared/items.h"
#include "shared/picture_file.h"
#include "shared/sstp_client.h"
#include "shared/text.h"
#include "shared/textfile.h"

namespace mdlChecker {
namespace {

const QString kUnknownDate = QStringLiteral("----/--/--");
const QString kCannotLoad = QStringLiteral("エラーが発生しロードできませんでした。");
const QString kWrongSurfaceFile = QStringLiteral("誤ったサーフィスファイルを指定しています");

// A file that names millions of surfaces is refused rather than read into memory.
constexpr int64_t kMaxRows = 1 << 20;
// A junk file repeats the same finding millions of times: each kind is shown this many times,
// and one closing line counts the rest.
constexpr int64_t kMaxLinesPerKind = 1000;

QString num(qint64 n) { return QString::number(n); }

// Holds references to the ghost and report plus what must carry across items: the running sprite
// counter, blank blocks, per-surface row counts and per-kind caps.
struct Reader {
  GhostUnderTest& g;
  Report& report;
  int blankBlocks = 0;
  int runningCounter = -1;
  bool tooManyRows = false;
  // Rows so far per surface number (index = number + 32768), for the repetition advice.
  std::vector<int32_t> seen = std::vector<int32_t>(65536, 0);

  // The findings a file can repeat without end.
  enum Kind { kUninterpretable, kRepeatedSurface, kKeyValue, kKindCount };
  std::array<int64_t, kKindCount> shownLines{};
  int64_t leftOut = 0;

  // Adds the finding `times` times, as far as its kind still has room.
  void addCapped(Kind kind, int severity, const QString& message, int64_t times = 1) {
    // With 998 lines of a kind shown and times = 5, room is 2 and 3 go to leftOut.
    const int64_t room = std::min(times, kMaxLinesPerKind - shownLines[kind]);
    for (int64_t i = 0; i < room; ++i) report.add(severity, message);
    shownLines[kind] += room;
    leftOut += times - room;
  }

  void closeCappedKinds() {
    // One advice line gives the total left out across all capped kinds.
    if (leftOut > 0) report.add(kAdvice, QStringLiteral("同じ種類の指摘が多すぎるため、ほか") + num(leftOut) + QStringLiteral("行を省略しました"));
  }

  void uninterpretable(const QString& item) {
    addCapped(kUninterpretable, kNote, QStringLiteral("[") + item + QStringLiteral("]は解釈できない単語です"));
  }

  void addRow(int16_t surface, int16_t sprite) {
    g.Surfaces.push_back({surface, sprite});
    // Surface numbers span -32768 to 32767, so adding 32768 indexes 0 to 65535.
    int32_t& earlier = seen[surface + 32768];
    // One line per earlier row of the same surface.
    if (earlier > 0)
      addCapped(kRepeatedSurface, kAdvice, QStringLiteral("サーフィス\\s[") + num(surface) + QStringLiteral("]は複数回指定されています"), earlier);
    // The count rises after the check, so a surface's third row adds two lines.
    ++earlier;
  }

  void surfaceItem(const QString& raw) {
    const QString item = text::trimBlanks(raw);
    if (item.isEmpty()) {
      ++blankBlocks;
      return;
    }
    // Numbers that do not fit the map's 16-bit fields cannot be surfaces either.
    const std::optional<definitionKeys::SurfaceItem> rows = definitionKeys::readSurfaceItem(item, definitionKeys::kStrictRules);
    if (!rows) return uninterpretable(item);
    // The counter starts over while no rows have been kept.
    if (g.Surfaces.empty()) runningCounter = -1;
    // An item that reads but that fitsAfter rejects for the current counter is reported the same
    // way as unreadable text.
    if (!rows->fitsAfter(runningCounter)) return uninterpretable(item);
    // The whole item is refused before any row is added, so Surfaces never exceeds 1,048,576 rows,
    // and tooManyRows makes CheckDefinition stop reading.
    if (static_cast<int64_t>(g.Surfaces.size()) + rows->rows() > kMaxRows) {
      tooManyRows = true;
      return;
    }
    for (int n = rows->from; n <= rows->to; ++n) {
      const int16_t sprite = rows->spriteOf(n, runningCounter);
      addRow(static_cast<int16_t>(n), sprite);
      // Each row's sprite is the counter the next row continues from.
      runningCounter = sprite;
    }
  }

  void keyValue(const definitionKeys::KeyItem& item) {
    const definitionKeys::KeyRead read = definitionKeys::readKey(item, g, definitionKeys::kStrictRules);
    // An unrecognised key is skipped without a finding.
    if (!read.key) return;
    const QString key = read.key->name;
    switch (read.finding) {
      case definitionKeys::Finding::NotTenCharacters:
        addCapped(kKeyValue, kWarning, QStringLiteral("キー[") + key + QStringLiteral("]の値がYYYY/MM/DDの10文字の文字列ではありません"));
        break;
      case definitionKeys::Finding::UnknownLetter:
        addCapped(kKeyValue, kWarning, QStringLiteral("キー[") + key + QStringLiteral("]の値[") + item.value + QStringLiteral("]は不正です。"));
        break;
      case definitionKeys::Finding::Misspelling:
        addCapped(kKeyValue, kNote,
                  QStringLiteral("キー[") + key + QStringLiteral("]はキー[") + read.key->meant + QStringLiteral("]が正しいと思われます"));
        break;
      case definitionKeys::Finding::None: break;
    }
    // Findings are reported first, and the value is still applied whatever the finding was.
    switch (read.key->own) {
      case definitionKeys::OwnKey::GhostName: g.GhostName = item.value; break;
      case definitionKeys::OwnKey::Surface: surfaceItem(item.value); break;
      // alias and sequential are the viewer's business; the checker leaves them alone.
      case definitionKeys::OwnKey::Alias:
      case definitionKeys::OwnKey::Sequential:
      case definitionKeys::OwnKey::None: break;
    }
  }

  void item(const QString& item) {
    // Items without '=' are surface items; a key item that fails to split is dropped silently.
    if (!item.contains(QLatin1Char('='))) return surfaceItem(item);
    if (const std::optional<definitionKeys::KeyItem> key = definitionKeys::splitKeyItem(item)) keyValue(*key);
  }
};

// Paths compared as the desktop they come from would: absolute, clean, without regard to case.
QString comparable(const QString& path) { return QDir::cleanPath(QFileInfo(text::nativePath(path)).absoluteFilePath()); }

void checkSurfaceFile(GhostUnderTest& g, const QString& definition, Report& report) {
  const QString written = g.SurfaceFilePath;
  // The path is cleared first, so it holds a file only after every check below passes.
  g.SurfaceFilePath.clear();
  // Fewer than five characters cannot hold a name and a four-character extension.
  if (written.size() < 5) {
    report.add(kError, QStringLiteral("サーフィスファイルが指定されていません。"));
    return;
  }
  const QString joined = text::joinDataPath(text::folderOf(definition), written);
  const QString ext = joined.right(4).toUpper();
  if (ext != QLatin1String(".BMP") && ext != QLatin1String(".GIF") && ext != QLatin1String(".JPG") &&
      ext != QLatin1String(".PNG")) {
    report.add(kWarning, kWrongSurfaceFile);
    return;
  }
  const QString found = text::findFile(joined);
  if (found.isEmpty()) {
    report.add(kWarning, QStringLiteral("サーフィスファイルが存在しません"));
    return;
  }
  g.SurfaceFilePath = found;
  // Both paths lose their last four characters before the case-blind comparison, so "Ghost.plg"
  // and "ghost.BMP" in one folder count as the same name.
  if (comparable(found).chopped(4).compare(comparable(definition).chopped(4), Qt::CaseInsensitive) != 0)
    report.add(kNote, QStringLiteral("サーフィスファイル名と定義ファイル名が別名です"));
}

// The address of a home page; "https:" pages are as good as "http:" ones.
bool webAddress(const QString& url) {
  // The prefix comparison is case-sensitive.
  return url.startsWith(QLatin1String("http:")) || url.startsWith(QLatin1String("https:"));
}

}  // namespace

QString SeverityLabel(int severity) {
  switch (severity) {
    case kError: return QStringLiteral(" [エラー]:");
    case kWarning: return QStringLiteral(" [警　告]:");
    case kNote: return QStringLiteral(" [注　意]:");
    case kAdvice: return QStringLiteral(" [お節介]:");
    default: return QString();
  }
}

QString Report::Text() const {
  QString out;
  for (const ReportLine& l : Lines) out += l.text() + QStringLiteral("\r\n");
  return out;
}

int Report::Worst() const {
  // The smallest severity value is returned; an empty report gives -1.
  int worst = -1;
  for (const ReportLine& l : Lines)
    if (worst < 0 || l.Severity < worst) worst = l.Severity;
  return worst;
}

int Report::count(int severity) const {
  return static_cast<int>(std::count_if(Lines.begin(), Lines.end(), [&](const ReportLine& l) { return l.Severity == severity; }));
}

CheckResult CheckDefinition(const QString& path) {
  CheckResult r;
  GhostUnderTest& g = r.Ghost;
  Report& report = r.DefinitionReport;
  // The placeholder shows, at the end, whether reading set a date at all.
  g.UpdateDate = kUnknownDate;

  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    report.add(kError, QStringLiteral("ファイルがありません"));
    return r;
  }
  const std::optional<QString> content = text::readTextFile(path);
  if (!content) {
    report.add(kError, kCannotLoad);
    return r;
  }

  Reader reader{g, report};
  text::ItemReader items(*content);
  bool first = true;
  while (const std::optional<QString> next = items.next()) {
    const QString& item = *next;
    // Only the first item is tested for the PLG3 header; later PLG3 items are just skipped.
    if (first && !item.startsWith(QLatin1String("PLG3")))
      report.add(kError, QStringLiteral("ファイルが「PLG3」の４文字で始まっていません。"));
    first = false;
    if (item.startsWith(QLatin1String("PLG3"))) continue;
    // Items starting with '/' are skipped; "/EOF" ends reading altogether.
    if (item.startsWith(QLatin1Char('/'))) {
      if (text::trimBlanks(item) == QLatin1String("/EOF")) break;
      continue;
    }
    reader.item(item);
    if (reader.tooManyRows) break;
  }
  reader.closeCappedKinds();
  // `first` still true means the file gave no item at all, so an empty file gets the same error.
  if (first) report.add(kError, QStringLiteral("ファイルが「PLG3」の４文字で始まっていません。"));

  bool fatal = false;
  if (g.SakuraName.isEmpty()) {
    report.add(kError, QStringLiteral("\\h側の名前がありません"));
    fatal = true;
  }
  if (g.UnyuName.isEmpty()) {
    report.add(kError, QStringLiteral("\\u側の名前がありません"));
    fatal = true;
  }
  if (!g.Sakura2Name.isEmpty() && g.Sakura2Name == g.SakuraName)
    report.add(kNote, QStringLiteral("Sakura2とSakuraが一致しており、この指定は無意味です"));
  g.GhostId = g.SakuraName + QLatin1Char(',') + g.UnyuName;
  // A blank user name or "%username" is stored as empty.
  if (text::trimBlanks(g.UserName).isEmpty() || g.UserName == QLatin1String("%username")) g.UserName.clear();
  checkSurfaceFile(g, path, report);
  // -2 means no row defines the surface.
  if (ResolveCheckedSurface(g, 0) == -2) {
    report.add(kError, QStringLiteral("\\s[0]にスプライトが割り当てられていません"));
    fatal = true;
  }
  if (ResolveCheckedSurface(g, 10) == -2) {
    report.add(kError, QStringLiteral("\\s[10]にスプライトが割り当てられていません"));
    fatal = true;
  }
  if (g.UpdateDate == kUnknownDate) {
    g.UpdateDate.clear();
    report.add(kNote, QStringLiteral("更新日付がありません"));
  }
  if (g.Craftman.isEmpty()) report.add(kWarning, QStringLiteral("ゴースト制作者の名前がありません"));
  if (!g.Url.isEmpty() && !webAddress(g.Url)) report.add(kNote, QStringLiteral("URLが不正です（httpから始まっていません）"));
  if (reader.blankBlocks > 0)
    report.add(kAdvice, QStringLiteral("空白ブロックは") + num(reader.blankBlocks) + QStringLiteral("個ありました"));

  // A failed check still returns the ghost fields read so far, with Loaded false.
  if (fatal || reader.tooManyRows) {
    report.add(kError, kCannotLoad);
    return r;
  }
  g.DefinitionPath = path;
  // Only content starting with "PLG3+" is level 4; anything else that loaded is level 3.
  g.FormatLevel = content->startsWith(QLatin1String("PLG3+")) ? 4 : 3;
  r.Loaded = true;
  return r;
}

int ResolveCheckedSurface(const GhostUnderTest& ghost, int n) {
  if (n < 0) return -1;
  int sprite = -2;
  // Every row is scanned, so the last row for a surface wins.
  for (const mdlGhost::SurfaceRow& row : ghost.Surfaces)
    if (row.Surface == n) sprite = row.Sprite;
  return sprite;
}

std::vector<int> SpriteTable(const GhostUnderTest& ghost) {
  // Surfaces outside 0 to kMaxSurface are dropped; the rest default to -2.
  std::vector<int> table(kMaxSurface + 1, -2);
  for (const mdlGhost::SurfaceRow& row : ghost.Surfaces)
    if (row.Surface >= 0 && row.Surface <= kMaxSurface) table[row.Surface] = row.Sprite;
  return table;
}

QString SheetMeasure::InfoLine(bool rightClickSupport) const {
  QString line = QStringLiteral("サーフィス定義数:") + num(SurfaceRows) + QStringLiteral("　　スプライト定義数：") + num(Sprites) +
                 QStringLiteral("　　スプライト使用率：") + num(UsageRate) + QStringLiteral("%");
  if (rightClickSupport) line += QStringLiteral("　　右クリックサポートＯＫ");
  return line;
}

SheetMeasure MeasureSpriteSheet(const GhostUnderTest& ghost, QSize sheetSize, qint64 fileBytes) {
  SheetMeasure m;
  Report& report = m.PictureReport;
  if (fileBytes >= 0) {
    // Whole kilobytes by truncation: 1,100,000 bytes gives 1074, which falls in the second warning
    // band.
    const qint64 kb = fileBytes / 1024;
    const QString head = QStringLiteral("サーフィスファイルが") + num(kb);
    if (kb > 2000)
      report.add(kWarning, head + QStringLiteral("キロと非常に危険な状態です。\r\n　　　　　ツールによっては不正終了の可能性もあり得ます。"));
    else if (kb > 1000)
      report.add(kWarning, head + QStringLiteral("キロと危険な状態です。\r\n　　　　　１トンクラス以上のＰＬＧは保証されていません。"));
    else if (kb > 750)
      report.add(kNote, head + QStringLiteral("キロと巨大です"));
    else if (kb > 500)
      report.add(kNote, head + QStringLiteral("キロと大きくなっています"));
    else if (kb > 100)
      report.add(kAdvice, head + QStringLiteral("キロと大きくなっています"));
  }

  // A sheet smaller than one cell still counts as a 1 by 1 grid, so Sprites is never 0 and the
  // rate below never divides by zero.
  m.Columns = std::max(1, sheetSize.width() / 48);
  m.Rows = std::max(1, sheetSize.height() / 64);
  m.Sprites = m.Columns * m.Rows;
  m.SurfaceRows = static_cast<int>(ghost.Surfaces.size());
  m.SurfaceOfSprite.assign(kMaxSurface + 1, -2);
  m.UseCount.assign(m.Sprites, 0);

  const std::vector<int> table = SpriteTable(ghost);
  for (int s = 0; s <= kMaxSurface; ++s) {
    const int sprite = table[s];
    if (sprite < 0) continue;
    // Each surface pointing past the grid gets its own warning and is not counted as use.
    if (sprite >= m.Sprites) {
      report.add(kWarning, QStringLiteral("存在しないスプライトIDです。SpriteID=") + num(sprite) + QStringLiteral("。"));
      continue;
    }
    // UsedSprites counts distinct sprites; UseCount keeps how many surfaces share each.
    if (m.UseCount[sprite]++ == 0) ++m.UsedSprites;
    // Surfaces run upward, so each sprite keeps its highest-numbered surface; sprite numbers above
    // kMaxSurface are not recorded.
    if (sprite <= kMaxSurface) m.SurfaceOfSprite[sprite] = static_cast<int16_t>(s);
  }
  // Whole percent, halves upward.
  m.UsageRate = static_cast<int>((int64_t{m.UsedSprites} * 200 + m.Sprites) / (int64_t{m.Sprites} * 2));
  if (m.UsageRate < 60)
    report.add(kNote, QStringLiteral("スプライト使用率が６割を切っています。軽量化を考慮して下さい"));
  return m;
}

SheetMeasure MeasureSurfaceFile(const GhostUnderTest& ghost, QImage& picture, bool& loaded) {
  picture = QImage();
  // The sheet counts as loaded only with a path, a successful load and a non-empty picture.
  loaded = !ghost.SurfaceFilePath.isEmpty() && LoadPictureFile(picture, ghost.SurfaceFilePath) && !picture.isNull() &&
           picture.width() > 0 && picture.height() > 0;
  if (loaded) return MeasureSpriteSheet(ghost, picture.size(), QFileInfo(ghost.SurfaceFilePath).size());
  picture = QImage();
  // A size of -1 skips the file-size findings, and the grid falls back to kEmptyGridSize.
  SheetMeasure m = MeasureSpriteSheet(ghost, kEmptyGridSize, -1);
  // A named sheet that does not decode would otherwise pass without a word.
  if (!ghost.SurfaceFilePath.isEmpty()) m.PictureReport.Lines.insert(m.PictureReport.Lines.begin(), {kWarning, kWrongSurfaceFile});
  return m;
}

bool RunningGhostHasSakura(const QString& sakuraName) {
  // A failed read, whether there is no block, the block is busy or no one is announced, counts as
  // not running; names must match exactly.
  if (!mdlSstpClient::ReadFMOEntries()) return false;
  const int count = mdlSstpClient::GetFMOEntryCount();
  for (int i = 1; i <= count; ++i)
    if (mdlSstpClient::GetFMOEntry(i).Name == sakuraName) return true;
  return false;
}

}  // namespace mdlChecker
