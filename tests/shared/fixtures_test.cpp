/*
 * Loads the sample ghost list from the test fixtures and checks each expected ghost: its id,
 * format level, enabled state and error flags. It also checks that its surface sheet opens and
 * that the starting surfaces resolve to sprites inside the sheet. The error box is replaced by a
 * hook that fails the test, so any error the loader raises while loading is caught. The ghost
 * table is reset at the end because it is global.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "test_support.h"

using testing_support::fixture;

// The sample ghosts other tests and demos rely on load cleanly, with their pictures.
TEST(Fixtures, SampleGhostListLoadsBothFormats) {
  mdlGhost::SetGhostTableOptions({});
  // The hook stays in place only for this load and is cleared right after, so later tests keep the
  // default behaviour.
  mdlGhostList::SetErrorBox([](const QString&, const QString&) { ADD_FAILURE() << "error box"; });
  // The list holds four ghosts; indexes 2 to 4 are checked below, and two entries share one id but
  // differ in level and enabled state.
  ASSERT_EQ(mdlGhostList::LoadGhostList(fixture(QStringLiteral("ghost.txt"))), 4);
  mdlGhostList::SetErrorBox(nullptr);
  EXPECT_TRUE(mdlGhost::MissingReport().isEmpty());

  struct Want {
    int index;
    const char* id;
    int16_t level;
    bool enabled;
    int sheetCells;
  } wants[] = {
      {2, "霧島キリ,ぽこ", 3, true, 16},
      {3, "もち子,だいふく", 2, true, 18},
      {4, "霧島キリ,ぽこ", 4, false, 16},
  };
  for (const auto& w : wants) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(w.index);
    EXPECT_EQ(g.GhostId, QString::fromUtf8(w.id));
    EXPECT_EQ(g.FormatLevel, w.level);
    EXPECT_EQ(g.Enabled, w.enabled);
    EXPECT_EQ(g.ErrorFlags, 0) << w.id;
    QImage sheet(g.SurfaceFilePath);
    ASSERT_FALSE(sheet.isNull()) << g.SurfaceFilePath.toStdString();
    // Sprites are 48 by 64 pixels, so a 384 by 128 sheet, for example, would hold 8 × 2 = 16
    // cells.
    const int cells = (sheet.width() / 48) * (sheet.height() / 64);
    EXPECT_GE(cells, w.sheetCells);
    // Every surface the sakura and unyu sides start with resolves to a sprite on the sheet.
    for (int n : {0, 5, 10, 11}) {
      const int sprite = mdlGhost::ResolveSurface(w.index, -1, n);
      EXPECT_GE(sprite, 0);
      EXPECT_LT(sprite, cells);
    }
  }
  // Fixed points from the fixtures: surface 25 of ghost 2 resolves to sprite 14, and surface 30 of
  // ghost 3 to sprite 13.
  EXPECT_EQ(mdlGhost::ResolveSurface(2, -1, 25), 14);
  EXPECT_EQ(mdlGhost::ResolveSurface(3, -1, 30), 13);
  mdlGhost::ResetGhostTable();
}
