#pragma once
// Reading the ghost whose table is drawn: the definition is checked strictly and only a
// definition the checker accepts becomes a table ghost.
#include <QString>

#include "tablino/surface_table.h"

namespace mdlTableSource {

struct LoadResult {
  bool Loaded = false;
  mdlTable::TableGhost Ghost;
  // What the check found, one line each; shown when the definition is rejected.
  QString Report;
};

LoadResult LoadTableGhost(const QString& path);

}  // namespace mdlTableSource
