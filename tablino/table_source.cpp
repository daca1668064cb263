#include "table_source.h"

#include "shared/strict_checker.h"

namespace mdlTableSource {

LoadResult LoadTableGhost(const QString& path) {
  LoadResult r;
  // Only the definition is checked; the sheet is the drawing's business.
  const mdlChecker::CheckResult checked = mdlChecker::CheckDefinition(path);
  r.Report = checked.DefinitionReport.Text();
  if (!checked.Loaded) return r;
  r.Ghost.SakuraName = checked.Ghost.SakuraName;
  r.Ghost.SurfaceFilePath = checked.Ghost.SurfaceFilePath;
  // A block of five near the end of the walk looks a few numbers past it.
  r.Ghost.Sprites.assign(mdlTable::kLastSurface + 5, -2);
  // The last row naming a surface gives its sprite.
  for (const mdlGhost::SurfaceRow& row : checked.Ghost.Surfaces)
    if (row.Surface >= 0 && static_cast<size_t>(row.Surface) < r.Ghost.Sprites.size()) r.Ghost.Sprites[row.Surface] = row.Sprite;
  r.Loaded = true;
  return r;
}

}  // namespace mdlTableSource
