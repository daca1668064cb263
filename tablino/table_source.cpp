#include "table_source.h"

#include "shared/ghost_def.h"

namespace mdlTableSource {

LoadResult LoadTableGhost(const QString& path) {
  LoadResult r;
  // Only this one ghost is ever in the table.
  mdlGhost::SetGhostTableOptions({.builtInGhost = false, .markUnknownDates = false, .reportReadErrors = true});
  mdlGhost::ResetGhostTable();
  QString error;
  const int index = mdlGhost::LoadGhostDefinition(path, &error);
  if (index == 0) {
    r.Report = error.isEmpty() ? QStringLiteral("the definition cannot be read: %1").arg(path) : error;
    return r;
  }
  const mdlGhost::GhostRecord g = mdlGhost::GetGhost(index);
  r.Ghost.SakuraName = g.SakuraName;
  r.Ghost.SurfaceFilePath = g.SurfaceFilePath;
  r.Ghost.Sprites.assign(mdlTable::kLastSurface + 5, -2);
  // Later rows override earlier ones, as the resolution without side does.
  for (int32_t row = g.SurfaceRange.first; row != 0 && row <= g.SurfaceRange.last; ++row) {
    const mdlGhost::SurfaceRow s = mdlGhost::SurfaceMapRow(row);
    if (s.Surface >= 0 && static_cast<size_t>(s.Surface) < r.Ghost.Sprites.size()) r.Ghost.Sprites[s.Surface] = s.Sprite;
  }
  r.Loaded = true;
  return r;
}

}  // namespace mdlTableSource
