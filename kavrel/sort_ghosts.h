#pragma once
// Reordering the ghost table by one of the keys the main window offers.

namespace mdlSortGhosts {

enum SortKey { kByDefinitionPath = 0, kBySakuraName = 1, kByVersion = 2, kByFileDate = 3 };

// Enabled entries rise above disabled ones, FMO-registered ones first when asked, then by key;
// a first entry named "(default)" keeps its place.
void SortGhostTable(int keyKind, bool fmoFirst);

}  // namespace mdlSortGhosts
