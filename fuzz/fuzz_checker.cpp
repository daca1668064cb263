// Any bytes as a ghost definition under Vemmick's strict check: the reading and every finding,
// the data frame's texts, the sprite table, the sheet measured at several sizes, and the whole
// `vemmick --check` run on every other file (whose sheet, when it names "fz.png" or "fz.bmp", is
// there).
//
// Every report line has a severity of the four, the sprite table agrees with the one-surface
// lookup, and a measured sheet never counts more used sprites than it has or a rate above 100%.
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <numeric>

#include "fuzz_support.h"
#include "shared/strict_checker.h"
#include "vemmick/check_command.h"
#include "vemmick/ghost_data.h"

namespace {

void checkReport(const mdlChecker::Report& report) {
  int worst = -1;
  for (const mdlChecker::ReportLine& line : report.Lines) {
    fuzzing::check(line.Severity >= mdlChecker::kError && line.Severity <= mdlChecker::kAdvice, "a report line of no severity",
                   line.Message);
    if (worst < 0 || line.Severity < worst) worst = line.Severity;
  }
  fuzzing::check(report.Worst() == worst, "the worst severity is not the worst line's");
}

void checkMeasure(const mdlChecker::GhostUnderTest& ghost, QSize size) {
  const mdlChecker::SheetMeasure m = mdlChecker::MeasureSpriteSheet(ghost, size, size.width() * 97);
  checkReport(m.PictureReport);
  fuzzing::check(m.Sprites == m.Columns * m.Rows && m.Sprites >= 1, "a sheet of no sprites");
  fuzzing::check(m.UsedSprites >= 0 && m.UsedSprites <= m.Sprites, "more sprites used than the sheet has",
                 QStringLiteral("%1 of %2").arg(m.UsedSprites).arg(m.Sprites));
  fuzzing::check(m.UsageRate >= 0 && m.UsageRate <= 100, "a usage rate outside 0..100%", QString::number(m.UsageRate));
  fuzzing::check(static_cast<int>(m.UseCount.size()) == m.Sprites, "a use count per sprite is missing");
  fuzzing::check(m.SurfaceOfSprite.size() == size_t{mdlChecker::kMaxSurface + 1}, "the surface-of-sprite table is cut short");
  const int64_t uses = std::accumulate(m.UseCount.begin(), m.UseCount.end(), int64_t{0});
  fuzzing::check(uses <= mdlChecker::kMaxSurface + 1, "more uses than surfaces");
  (void)m.InfoLine(false);
  (void)m.InfoLine(true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::home(argc, argv);
  fuzzing::copyFixture(QStringLiteral("ghosts/kiri/kiri.png"), QStringLiteral("fz/fz.png"));
  fuzzing::copyFixture(QStringLiteral("ghosts/mochi/mochi.bmp"), QStringLiteral("fz/fz.bmp"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzzing::writeInput(QStringLiteral("fz/fz.txt"), data, size);

  const mdlChecker::CheckResult r = mdlChecker::CheckDefinition(path);
  checkReport(r.DefinitionReport);
  (void)r.DefinitionReport.Text();
  (void)mdlGhostData::ShowGhostData(r.Ghost, path);
  (void)mdlGhostData::GhostPair(r.Ghost);

  const std::vector<int> table = mdlChecker::SpriteTable(r.Ghost);
  fuzzing::check(table.size() == size_t{mdlChecker::kMaxSurface + 1}, "the sprite table is cut short");
  // A lookup walks every row, so only a few surfaces are compared: the first ones, some far
  // ones, and those the first rows name.
  QList<int> compared = {0, 1, 2, 10, 11, 12, 65, 1000, mdlChecker::kMaxSurface};
  for (size_t i = 0; i < std::min<size_t>(r.Ghost.Surfaces.size(), 8); ++i) compared << r.Ghost.Surfaces[i].Surface;
  // Every surface shows a sprite one of the rows names (any number the file gave), or none.
  QSet<int> sprites = {-1, -2};
  for (const mdlGhost::SurfaceRow& row : r.Ghost.Surfaces) sprites << row.Sprite;
  for (int n = 0; n <= mdlChecker::kMaxSurface; ++n)
    fuzzing::check(sprites.contains(table[n]), "a surface resolved to a sprite no row names", QString::number(table[n]));
  for (int n : compared)
    if (n >= 0 && n <= mdlChecker::kMaxSurface)
      fuzzing::check(mdlChecker::ResolveCheckedSurface(r.Ghost, n) == table[n], "the sprite table and the lookup differ",
                     QString::number(n));

  checkMeasure(r.Ghost, mdlChecker::kEmptyGridSize);
  checkMeasure(r.Ghost, QSize(47, 63));
  checkMeasure(r.Ghost, QSize(48 * (1 + size % 40), 64 * (1 + size % 23)));

  // The whole command reads the file a second time: every other input is enough for it.
  if (size % 2 == 0) return 0;
  QString printed;
  QTextStream out(&printed);
  const int code = mdlCheckCommand::CheckFiles({path}, out);
  fuzzing::check(code >= mdlCheckCommand::kClean && code <= mdlCheckCommand::kErrors, "an exit code of none of the three");
  fuzzing::check(printed.startsWith(path + QLatin1Char('\n')), "the check does not begin with the file's path", printed.left(200));
  return 0;
}
