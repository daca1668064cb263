/*
 * Checks the global ghost table: how it resets, how LoadGhostDefinition reads definition files,
 * and what comes back as records, surface-to-sprite rows, aliases, sequences and error reports.
 * SetUp applies the default options before ResetGhostTable, because the reset reads them. It also
 * installs a random source that returns the fixture's nextRandom, so alias choices are fixed by
 * each test. Definitions are written into a TempHome folder and loaded by path; a load returns the
 * new entry's index, or 0 when no ghost was added. Table-driven cases reset before each load, so
 * the loaded ghost always lands at index 2, after fallback entry 0 and built-in ghost 1.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <vector>

#include "shared/ghost_def.h"
#include "test_support.h"

using namespace mdlGhost;
using testing_support::TempHome;

namespace {

// The manager's table: no built-in ghost, unknown dates marked, read errors reported.
const GhostTableOptions kManagerTable{false, true, true};

// Current-format header: a first line starting with PLG3 selects the key reader and gives
// FormatLevel 3.
const QString kHead = QStringLiteral("PLG3:Pelorin-Ghost for Ver.3\n");

// Every test shares one global table, so SetUp and TearDown both reset it.
class GhostDef : public ::testing::Test {
 protected:
  // The options must be set before ResetGhostTable, since the reset decides from them whether the
  // built-in ghost is added.
  void SetUp() override {
    SetGhostTableOptions({});
    // The lambda reads nextRandom at each call rather than copying it, so a test can change the
    // value between lookups.
    SetRandomSource([this] { return nextRandom; });
    ResetGhostTable();
  }
  // Clearing the random source means no later code calls a lambda that points into a destroyed
  // fixture.
  void TearDown() override {
    SetGhostTableOptions({});
    SetRandomSource(nullptr);
    ResetGhostTable();
  }
  // Returns LoadGhostDefinition's result: 0 when no ghost was added, otherwise the index of the
  // appended entry.
  int load(const QString& name, const QString& body) { return LoadGhostDefinition(home.write(name, body)); }
  // A current-format definition with both names and the given further lines.
  int loadNamed(const QString& name, const QString& lines) {
    // Both names are needed: FailedReadsLeaveNoEntry shows that a file without unyu adds no ghost.
    return load(name, kHead + QStringLiteral("sakura=さくら\nunyu=うにゅう\n") + lines);
  }

  TempHome home;
  // The value the installed random source returns; 0.0 picks the first alias choice.
  double nextRandom = 0.0;
};

TEST_F(GhostDef, ResetWritesFallbackAndBuiltInGhost) {
  // GhostCount leaves out entry 0, so 1 means the built-in ghost alone.
  ASSERT_EQ(GhostCount(), 1);
  const GhostRecord f = GetGhost(0);
  EXPECT_EQ(f.SakuraName, QStringLiteral("さくら"));
  EXPECT_EQ(f.UnyuName, QStringLiteral("うにゅう"));
  EXPECT_EQ(f.Sakura2Name, QStringLiteral("春菜"));
  EXPECT_EQ(f.GhostId, QStringLiteral("さくら,うにゅう"));
  EXPECT_TRUE(f.Enabled);
  EXPECT_FALSE(f.PublishInFMO);
  EXPECT_EQ(f.SupportLevel, 1);
  EXPECT_EQ(f.SakuraAction, 2);
  EXPECT_TRUE(f.SurfaceFilePath.isEmpty());
  // Side -1 means a lookup without side. The fallback maps surfaces 0 to 12 to themselves, except
  // 9 and 12, which resolve to -2 (undefined).
  for (int n = 0; n <= 12; ++n) EXPECT_EQ(ResolveSurface(0, -1, n), (n == 9 || n == 12) ? -2 : n) << n;

  const GhostRecord own = GetGhost(1);
  EXPECT_EQ(own.GhostId, QStringLiteral("ＰＬたん,うにゅうモドキ"));
  EXPECT_EQ(own.Sakura2Name, QStringLiteral("voru"));
  EXPECT_TRUE(own.Enabled);
  EXPECT_FALSE(own.PublishInFMO);
  EXPECT_EQ(own.SupportLevel, 2);
  EXPECT_EQ(own.SakuraAction, 1);
  EXPECT_EQ(own.FormatLevel, 3);
  EXPECT_TRUE(own.DefinitionPath.isEmpty());
  // The built-in ghost maps 0 to 11 onto themselves, maps surface 65 to sprite 12, and leaves
  // surface 12 undefined.
  for (int n = 0; n <= 11; ++n) EXPECT_EQ(ResolveSurface(1, -1, n), n);
  EXPECT_EQ(ResolveSurface(1, -1, 65), 12);
  EXPECT_EQ(ResolveSurface(1, -1, 12), -2);

  // Rows are numbered from 1 and each ghost knows its stretch.
  EXPECT_EQ(f.SurfaceRange, (RowRange{1, 11}));
  // Worked count: the fallback's eleven defined surfaces fill rows 1 to 11, and the built-in
  // ghost's thirteen (0 to 11 plus 65) fill rows 12 to 24. So row 24 is the 65-to-12 row.
  EXPECT_EQ(own.SurfaceRange, (RowRange{12, 24}));
  EXPECT_EQ(SurfaceMapRow(24).Surface, 65);
  EXPECT_EQ(SurfaceMapRow(24).Sprite, 12);
  // Rows outside the table, here 0 and 25, come back as a zeroed row rather than failing.
  EXPECT_EQ(SurfaceMapRow(0).Surface, 0);
  EXPECT_EQ(SurfaceMapRow(25).Sprite, 0);
}

TEST_F(GhostDef, TextKeys) {
  struct Case {
    QString lines;
    // A pointer to member lets one loop check whichever text field each case names.
    QString GhostRecord::*field;
    QString expected;
  };
  // Items on one line are split at commas unless quoted, and key names ignore case. A space before
  // '=' makes the key unknown. A later value replaces an earlier one, but an empty value does not.
  // Dates are trimmed and padded to yyyy/mm/dd and dropped unless they have three parts.
  // "%username" and blank user names are dropped. /EOF ends reading, so the next line's inform
  // never applies.
  const std::vector<Case> cases = {
      {QStringLiteral("\"inform=a,b\",url=u"), &GhostRecord::Inform, QStringLiteral("a,b")},
      {QStringLiteral("\"inform=a,b\",url=u"), &GhostRecord::Url, QStringLiteral("u")},
      {QStringLiteral("Craftman=Maker"), &GhostRecord::Craftman, QStringLiteral("Maker")},
      {QStringLiteral("hpname =x"), &GhostRecord::HpName, QString()},
      {QStringLiteral("hpname=\"Home\""), &GhostRecord::HpName, QStringLiteral("Home")},
      {QStringLiteral("hpname=a\nhpname=b\nhpname="), &GhostRecord::HpName, QStringLiteral("b")},
      {QStringLiteral("sakura2=はる"), &GhostRecord::Sakura2Name, QStringLiteral("はる")},
      {QStringLiteral("update=2001/1/5"), &GhostRecord::UpdateDate, QStringLiteral("2001/01/05")},
      {QStringLiteral("update=2001/12/5"), &GhostRecord::UpdateDate, QStringLiteral("2001/12/05")},
      {QStringLiteral("update= 2001/1/15 "), &GhostRecord::UpdateDate, QStringLiteral("2001/01/15")},
      {QStringLiteral("update=01/05"), &GhostRecord::UpdateDate, QString()},
      {QStringLiteral("update=2001/01/05/1"), &GhostRecord::UpdateDate, QString()},
      {QStringLiteral("user=%username"), &GhostRecord::UserName, QString()},
      {QStringLiteral("user=\"  \""), &GhostRecord::UserName, QString()},
      {QStringLiteral("user=あなた"), &GhostRecord::UserName, QStringLiteral("あなた")},
      {QStringLiteral("/comment,inform=seen,/EOF\ninform=not seen"), &GhostRecord::Inform, QStringLiteral("seen")},
      {QStringLiteral("PLG3 inform=skipped"), &GhostRecord::Inform, QString()},
  };
  for (const Case& c : cases) {
    // Resetting per case keeps the ghost at index 2 and stops earlier cases from marking it a
    // duplicate.
    ResetGhostTable();
    const int i = loadNamed(QStringLiteral("d.txt"), c.lines);
    ASSERT_EQ(i, 2) << c.lines.toStdString();
    EXPECT_EQ(GetGhost(i).*c.field, c.expected) << c.lines.toStdString();
  }
}

TEST_F(GhostDef, NamesAndLevels) {
  // Two items on one line, with a capitalised key. EXPAND is no known support value, so
  // SupportLevel stays 0; with no sakura-action key, SakuraAction stays 0 too.
  const int i = load(QStringLiteral("a.txt"), kHead + QStringLiteral("Sakura=さくら,unyu=うにゅう\nsupported=EXPAND"));
  ASSERT_EQ(i, 2);
  const GhostRecord g = GetGhost(i);
  EXPECT_EQ(g.SakuraName, QStringLiteral("さくら"));
  // GhostId joins the two names with a comma.
  EXPECT_EQ(g.GhostId, QStringLiteral("さくら,うにゅう"));
  EXPECT_EQ(g.SupportLevel, 0);
  EXPECT_EQ(g.SakuraAction, 0);
  EXPECT_EQ(g.FormatLevel, 3);
  EXPECT_EQ(g.DefinitionPath, home.file(QStringLiteral("a.txt")));
  // A freshly loaded ghost starts disabled and has no list name; the list file supplies both.
  EXPECT_FALSE(g.Enabled);
  EXPECT_TRUE(g.ListName.isEmpty());

  struct Case {
    QString lines;
    int16_t GhostRecord::*field;
    int16_t expected;
  };
  // The value's first letter decides: f (full) gives 2, c (compatible) gives 1, n gives 0. The
  // value is trimmed and case is ignored. An unrecognised value such as x keeps the earlier level.
  // For sakura-action, NG gives 2, while OK, a blank quoted value and ? all give 1.
  const std::vector<Case> cases = {
      {QStringLiteral("supported=full"), &GhostRecord::SupportLevel, 2},
      {QStringLiteral("supported= Compatible"), &GhostRecord::SupportLevel, 1},
      {QStringLiteral("supported=f,supported=n"), &GhostRecord::SupportLevel, 0},
      {QStringLiteral("supported=f,supported=x"), &GhostRecord::SupportLevel, 2},
      {QStringLiteral("sakura-action=OK"), &GhostRecord::SakuraAction, 1},
      {QStringLiteral("sakura-action=NG"), &GhostRecord::SakuraAction, 2},
      {QStringLiteral("sakura-action=\" \""), &GhostRecord::SakuraAction, 1},
      {QStringLiteral("sakura-action=?"), &GhostRecord::SakuraAction, 1},
  };
  for (const Case& c : cases) {
    ResetGhostTable();
    const int k = loadNamed(QStringLiteral("b.txt"), c.lines);
    ASSERT_EQ(k, 2);
    EXPECT_EQ(GetGhost(k).*c.field, c.expected) << c.lines.toStdString();
  }
}

TEST_F(GhostDef, FirstLineChoosesTheReader) {
  struct Case {
    QString first;
    int16_t level;
  };
  // The same file name is reloaded without a reset, so only a non-zero index is asserted. A first
  // line with PLG3+ raises FormatLevel to 4.
  for (const Case& c : {Case{QStringLiteral("PLG3"), 3}, Case{QStringLiteral("PLG3+ extended"), 4}}) {
    const int i = load(QStringLiteral("c.txt"), c.first + QStringLiteral("\nsakura=A\nunyu=B\n0:*"));
    ASSERT_NE(i, 0);
    EXPECT_EQ(GetGhost(i).FormatLevel, c.level);
  }
  // Keys mean nothing to the old reader: the file has no GHOST item, so it is no ghost.
  const int16_t before = GhostCount();
  // Any first line other than the PLG3 forms uses the old reader, which ignores key lines.
  EXPECT_EQ(load(QStringLiteral("old.txt"), QStringLiteral("PLG2\nsakura=A\nunyu=B\n")), 0);
  EXPECT_EQ(GhostCount(), before);
  // An old-format file becomes a ghost through its GHOST record and gets FormatLevel 2.
  const int j = load(QStringLiteral("old2.txt"), QStringLiteral("PLG2\nGHOST,A,B,,\n0:*"));
  ASSERT_NE(j, 0);
  EXPECT_EQ(GetGhost(j).FormatLevel, 2);
}

TEST_F(GhostDef, SurfaceItems) {
  struct Case {
    QString items;
    std::vector<std::pair<int, int>> expected;  // surface, sprite (-2 undefined)
  };
  // An item is surface:sprite or from-to:sprite. '*' maps each surface to itself, and '+'
  // continues a running counter: 21-23:+ after 20:5 gives 6, 7, 8. A reversed range defines only
  // its first surface. Brackets, a surface= prefix and spaces around ':' are accepted, and the
  // later item wins. "x" reads as 0. Halves round to even (2.5 gives 2, 3.5 gives 4, 1.5 gives 2).
  // Values above 32767 reject the item, and an empty range end means a single surface.
  const std::vector<Case> cases = {
      {QStringLiteral("5-3:*"), {{5, 5}, {3, -2}, {4, -2}}},
      {QStringLiteral("0-2:+\n10:+"), {{0, 0}, {1, 1}, {2, 2}, {10, 3}}},
      {QStringLiteral("0-11:*,20:5,21-23:+,30-32:7"), {{11, 11}, {20, 5}, {21, 6}, {23, 8}, {30, 7}, {32, 7}}},
      {QStringLiteral("[4-5:9]"), {{4, 9}, {5, 9}}},
      {QStringLiteral("surface=[7:3],surface=7:4"), {{7, 4}}},
      {QStringLiteral("8 : 2"), {{8, 2}}},
      {QStringLiteral("12,x:3"), {{12, -2}, {0, 3}}},
      {QStringLiteral("2.5:1,3.5:1,6:1.5"), {{2, 1}, {4, 1}, {6, 2}}},
      {QStringLiteral("40000:1,1:40000,32767:1"), {{1, -2}, {32767, 1}}},
      {QStringLiteral("32760-40000:*"), {{32760, -2}}},
      {QStringLiteral("3-:4"), {{3, 4}}},
  };
  for (const Case& c : cases) {
    ResetGhostTable();
    const int i = loadNamed(QStringLiteral("s.txt"), c.items);
    ASSERT_EQ(i, 2) << c.items.toStdString();
    // Side -1 resolves the mapping alone, with no alias or fallback.
    for (auto [surface, sprite] : c.expected)
      EXPECT_EQ(ResolveSurface(i, -1, surface), sprite) << c.items.toStdString() << " surface " << surface;
  }
}

TEST_F(GhostDef, BaseSurfacesAndFallbacks) {
  // Lacking both base surfaces 0 and 10 sets kNoBaseSurface. An undefined surface then has nothing
  // to fall back to and gives -2.
  const int partial = loadNamed(QStringLiteral("p.txt"), QStringLiteral("1-9:*"));
  EXPECT_TRUE(GetGhost(partial).ErrorFlags & flag::kNoBaseSurface);
  EXPECT_EQ(ResolveSurface(partial, 0, 99), -2);
  EXPECT_EQ(ResolveSurface(partial, 0, 5), 5);

  const int zeroOnly = loadNamed(QStringLiteral("z.txt"), QStringLiteral("0:4"));
  EXPECT_TRUE(GetGhost(zeroOnly).ErrorFlags & flag::kNoBaseSurface);
  // Side 0 falls back to base surface 0, which maps to 4. Side 1 falls back to 10, which is
  // undefined here, and side -1 never falls back.
  EXPECT_EQ(ResolveSurface(zeroOnly, 0, 3), 4);
  EXPECT_EQ(ResolveSurface(zeroOnly, 1, 3), -2);
  EXPECT_EQ(ResolveSurface(zeroOnly, -1, 3), -2);
  // A negative surface passes through as itself instead of resolving to -2.
  EXPECT_EQ(ResolveSurface(zeroOnly, 0, -1), -1);

  const int both = loadNamed(QStringLiteral("b.txt"), QStringLiteral("0:1,10:2"));
  EXPECT_FALSE(GetGhost(both).ErrorFlags & flag::kNoBaseSurface);
  // With both bases present, unknown surface 50 takes side 1's base 10 (sprite 2) or side 0's base
  // 0 (sprite 1).
  EXPECT_EQ(ResolveSurface(both, 1, 50), 2);
  EXPECT_EQ(ResolveSurface(both, 0, 50), 1);

  // Indices past the table, or negative ones, resolve to -2.
  EXPECT_EQ(ResolveSurface(99, 0, 0), -2);
  EXPECT_EQ(ResolveSurface(-3, -1, 0), -2);
}

TEST_F(GhostDef, AliasPicksAChoiceByTheRandomSource) {
  // The alias key is side.surface, and the names sakura and kero stand for sides 0 and 1. Choices
  // are split at '|'. A later row for the same key replaces the earlier one, "x" reads as 0, and
  // an item without '=' is ignored.
  const int i = loadNamed(QStringLiteral("a.txt"),
                          QStringLiteral("0-30:*\nalias=sakura.0=5|20|21\nalias=[kero.10=7]\nalias=1.10=8\n"
                                         "alias=0.3=x\nalias=0.4=1|2,alias=0.4=25\nalias=nokey"));
  ASSERT_EQ(i, 2);
  struct Case {
    double random;
    int side;
    int surface;
    int sprite;
  };
  // With three choices the pick is the random value times three, held to the list ends. 0.34 lands
  // on the second choice, 0.99 on the third, and 1.0 and -0.5 are held to the last and first. Side
  // -1, and sides with no alias for that surface, keep the plain mapping.
  const std::vector<Case> cases = {
      {0.0, 0, 0, 5},  {0.34, 0, 0, 20}, {0.99, 0, 0, 21}, {1.0, 0, 0, 21}, {-0.5, 0, 0, 5},
      {0.0, -1, 0, 0}, {0.0, 1, 0, 0},   {0.0, 1, 10, 8},  {0.0, 0, 3, 0},  {0.0, 0, 4, 25},
  };
  for (const Case& c : cases) {
    nextRandom = c.random;
    EXPECT_EQ(ResolveSurface(i, c.side, c.surface), c.sprite) << c.random << " " << c.side << "." << c.surface;
  }
  // Keys are stored with side names turned into numbers. The kero.10 row is replaced in place by
  // 1.10 and keeps its position second.
  EXPECT_EQ(AliasTableRow(GetGhost(i).AliasRange.first).Key, QStringLiteral("0.0"));
  EXPECT_EQ(AliasTableRow(GetGhost(i).AliasRange.first + 1).Key, QStringLiteral("1.10"));
}

TEST_F(GhostDef, SequencesStepStopAndRepeat) {
  struct Case {
    QString steps;
    std::vector<int> shown;  // sprites of successive ticks; -100 = no step
  };
  // Steps are split at '>'. '*' starts again from the first step, and -2 ends the run like the end
  // of the list. An empty step is a tick that changes nothing, and "x" reads as 0.
  const std::vector<Case> cases = {
      {QStringLiteral("6>7"), {6, 7, -100, -100}},
      {QStringLiteral("6>7>*"), {6, 7, 6, 7, 6}},
      {QStringLiteral("6>7>6>*"), {6, 7, 6, 6, 7, 6, 6}},
      {QStringLiteral("6>7>-2"), {6, 7, -100, -100}},
      {QStringLiteral("6>>7"), {6, -100, 7, -100}},
      {QStringLiteral("-1>x"), {-1, 0, -100}},
  };
  for (const Case& c : cases) {
    ResetGhostTable();
    // Surface 5 gets a sequence attached, and resolving it on side 0 starts that sequence.
    const int i = loadNamed(QStringLiteral("q.txt"), QStringLiteral("0-10:*\nsequential=[5=") + c.steps + QStringLiteral("]"));
    ASSERT_EQ(i, 2);
    // Resolving returns the surface's own sprite; the sequence's steps come only from later
    // NextSequenceSprite calls.
    EXPECT_EQ(ResolveSurface(i, 0, 5), 5);
    std::vector<int> shown;
    for (size_t k = 0; k < c.shown.size(); ++k) {
      const SequenceStep s = NextSequenceSprite(0);
      shown.push_back(s.stepped ? s.sprite : -100);
    }
    EXPECT_EQ(shown, c.shown) << c.steps.toStdString();
    // A sequence belongs to the side that resolved the surface, so side 1 never steps.
    EXPECT_FALSE(NextSequenceSprite(1).stepped);
  }

  ResetGhostTable();
  // Two rows for surface 5: the later one, 8>9, replaces 1>2. "nothing" has no '=' and adds no
  // row.
  const int i = loadNamed(QStringLiteral("r.txt"), QStringLiteral("0-10:*\nsequential=5=1>2\nsequential=5=8>9\nsequential=nothing"));
  ResolveSurface(i, 1, 5);
  EXPECT_EQ(NextSequenceSprite(1).sprite, 8);  // the last row wins
  ResolveSurface(i, 1, 4);                     // another surface cancels it
  EXPECT_FALSE(NextSequenceSprite(1).stepped);
  ResolveSurface(i, 0, 5);
  ResolveSurface(i, -1, 4);  // a lookup without side leaves it running
  EXPECT_TRUE(NextSequenceSprite(0).stepped);
  ClearSequence(0);
  EXPECT_FALSE(NextSequenceSprite(0).stepped);
  // Side numbers other than 0 and 1 never step.
  EXPECT_FALSE(NextSequenceSprite(2).stepped);
  EXPECT_FALSE(NextSequenceSprite(-1).stepped);
}

TEST_F(GhostDef, SurfaceFileCheck) {
  // These files lie beside the definitions. The mixed-case path checks that surface file lookup
  // ignores letter case.
  home.writeBytes(QStringLiteral("face.png"), "png");
  home.writeBytes(QStringLiteral("img/Face.PNG"), "png");
  home.writeBytes(QStringLiteral("pic.gif"), "gif");
  struct Case {
    QString value;
    int16_t flags;
    QString found;  // relative to the home folder
  };
  // Empty, unknown and missing names give kNoSurfaceFile, while face.tif gives kWrongSurfaceFile.
  // Backslashes act as folder separators, and each path part is matched without regard to case.
  // The stored path is the file actually found on disk.
  const std::vector<Case> cases = {
      {QString(), flag::kNoSurfaceFile, QString()},
      {QStringLiteral("a.bm"), flag::kNoSurfaceFile, QString()},
      {QStringLiteral("face.tif"), flag::kWrongSurfaceFile, QString()},
      {QStringLiteral("none.png"), flag::kNoSurfaceFile, QString()},
      {QStringLiteral("face.png"), 0, QStringLiteral("face.png")},
      {QStringLiteral("IMG\\face.png"), 0, QStringLiteral("img/Face.PNG")},
      {QStringLiteral("Pic.Gif"), 0, QStringLiteral("pic.gif")},
  };
  for (const Case& c : cases) {
    ResetGhostTable();
    // Defining surfaces 0 and 10 keeps kNoBaseSurface off, so ErrorFlags can be compared exactly.
    const int i = loadNamed(QStringLiteral("d.txt"), QStringLiteral("0:*,10:*\nsurfacefile=") + c.value);
    ASSERT_EQ(i, 2);
    const GhostRecord g = GetGhost(i);
    EXPECT_EQ(g.ErrorFlags, c.flags) << c.value.toStdString();
    EXPECT_EQ(g.SurfaceFilePath, c.found.isEmpty() ? QString() : home.file(c.found)) << c.value.toStdString();
  }
}

TEST_F(GhostDef, DuplicatesAreFlaggedWhateverTheTableWentThrough) {
  // A ghost counts as a duplicate when an entry still in the table has the same sakura, unyu and
  // sakura2 names.
  auto named = [&](const QString& file, const QString& s2) {
    return loadNamed(file, QStringLiteral("0:*,10:*\n") + (s2.isEmpty() ? QString() : QStringLiteral("sakura2=") + s2));
  };
  // Entry 0 is never a ghost of the table.
  const int first = named(QStringLiteral("first.txt"), QStringLiteral("春菜"));
  // The fallback entry has the same three names, yet it is not compared.
  EXPECT_FALSE(GetGhost(first).ErrorFlags & flag::kDuplicate);
  ASSERT_TRUE(RemoveGhost(first));
  const int a = named(QStringLiteral("a.txt"), QString());
  const int b = named(QStringLiteral("b.txt"), QString());
  const int c = named(QStringLiteral("c.txt"), QStringLiteral("other"));
  EXPECT_FALSE(GetGhost(a).ErrorFlags & flag::kDuplicate);
  // Only the later of two matching entries, b, is flagged.
  EXPECT_TRUE(GetGhost(b).ErrorFlags & flag::kDuplicate);
  EXPECT_FALSE(GetGhost(c).ErrorFlags & flag::kDuplicate);

  // The built-in ghost counts, disabled entries count.
  const int own = load(QStringLiteral("own.txt"), kHead + QStringLiteral("sakura=ＰＬたん\nunyu=うにゅうモドキ\nsakura2=voru\n0:*,10:*"));
  // Matches the built-in ghost's three names, so the built-in ghost takes part in the check.
  EXPECT_TRUE(GetGhost(own).ErrorFlags & flag::kDuplicate);

  // After entries leave, only those still in the table count.
  ASSERT_TRUE(RemoveGhost(c));
  // The last entry here is own, so this removes it.
  ASSERT_TRUE(RemoveGhost(GhostCount()));
  const int again = named(QStringLiteral("c2.txt"), QStringLiteral("other"));
  EXPECT_FALSE(GetGhost(again).ErrorFlags & flag::kDuplicate);
  RemoveGhost(a);
  RemoveGhost(1);
  // Only b (same names, no sakura2) is left before the new one.
  const int d = named(QStringLiteral("d.txt"), QString());
  // a and the built-in ghost are gone, but b still matches d.
  EXPECT_TRUE(GetGhost(d).ErrorFlags & flag::kDuplicate);
  const int e = named(QStringLiteral("e.txt"), QStringLiteral("voru"));
  EXPECT_FALSE(GetGhost(e).ErrorFlags & flag::kDuplicate);
  // A removed entry stops counting even when the table is back at its old size.
  ASSERT_TRUE(RemoveGhost(e));
  // AddGhost refills the freed index with a blank entry that does not carry e's names.
  ASSERT_EQ(AddGhost(), e);
  const int f = named(QStringLiteral("f.txt"), QStringLiteral("voru"));
  EXPECT_FALSE(GetGhost(f).ErrorFlags & flag::kDuplicate);
}

TEST_F(GhostDef, LegacyFormat) {
  // leaves the running counter at 29
  ASSERT_EQ(load(QStringLiteral("pre.txt"), kHead + QStringLiteral("sakura=P\nunyu=Q\n0-29:+")), 2);
  // The first line is not PLG3, so the old reader runs. The GHOST fields are trimmed: sakura,
  // unyu, a third field and a surface file. The #GHOST line is commented out, so surface 30 stays
  // undefined.
  const int i = load(QStringLiteral("old.txt"),
                     QStringLiteral("Pelorin Ghost\n0:5\nGHOST, さくら , うにゅう ,Basic set, face.png \n"
                                    "5:+\n20:*\n#GHOST,x,y,z,w,30:*\n"));
  ASSERT_EQ(i, 3);
  const GhostRecord g = GetGhost(i);
  EXPECT_EQ(g.SakuraName, QStringLiteral("さくら"));
  EXPECT_EQ(g.UnyuName, QStringLiteral("うにゅう"));
  EXPECT_EQ(g.GhostId, QStringLiteral("さくら,うにゅう"));
  // The old format supplies a default user name, and the craftman stays empty.
  EXPECT_EQ(g.UserName, QStringLiteral("ユーザーさん"));
  EXPECT_TRUE(g.Craftman.isEmpty());
  EXPECT_EQ(g.FormatLevel, 2);
  // face.png is not in the home folder; surfaces 0 and 10 still resolve, so only the surface file
  // flag is set.
  EXPECT_EQ(g.ErrorFlags, flag::kNoSurfaceFile);
  EXPECT_EQ(ResolveSurface(i, -1, 5), 0);  // the first ":+" after the BASIC rows starts at 0
  // Surfaces 4 and 11 are not listed in the file, yet resolve to themselves.
  EXPECT_EQ(ResolveSurface(i, -1, 4), 4);
  EXPECT_EQ(ResolveSurface(i, -1, 11), 11);
  EXPECT_EQ(ResolveSurface(i, -1, 20), 20);
  EXPECT_EQ(ResolveSurface(i, -1, 30), -2);

  // A second GHOST record sets kBadFormat. The first record's names stay, and no rows after the
  // second record are applied.
  const int two = load(QStringLiteral("two.txt"), QStringLiteral("x\nGHOST,A,B,,\n1:1\nGHOST,C,D,,\n2:2"));
  ASSERT_NE(two, 0);
  EXPECT_EQ(GetGhost(two).SakuraName, QStringLiteral("A"));
  EXPECT_TRUE(GetGhost(two).ErrorFlags & flag::kBadFormat);
  EXPECT_EQ(ResolveSurface(two, -1, 2), -2);
  // The file still adds a single entry, the last one.
  EXPECT_EQ(GhostCount(), two);

  // A GHOST record cut short and a file without GHOST leave no entry.
  const int16_t before = GhostCount();
  // A GHOST record with too few fields, or only a commented one, adds no ghost.
  EXPECT_EQ(load(QStringLiteral("cut.txt"), QStringLiteral("x\nGHOST,A,B")), 0);
  EXPECT_EQ(load(QStringLiteral("none.txt"), QStringLiteral("x\n0:0\n#GHOST,A,B,c,d")), 0);
  EXPECT_EQ(GhostCount(), before);
}

TEST_F(GhostDef, FailedReadsLeaveNoEntry) {
  const int16_t before = GhostCount();
  const int32_t rows = SurfaceRowCount();
  // A missing file and a folder both give 0.
  EXPECT_EQ(LoadGhostDefinition(home.file(QStringLiteral("absent.txt"))), 0);
  EXPECT_EQ(LoadGhostDefinition(home.path()), 0);
  EXPECT_EQ(load(QStringLiteral("nounyu.txt"), kHead + QStringLiteral("sakura=A\n0-4:*")), 0);
  EXPECT_EQ(GhostCount(), before);
  // The five rows from the file without unyu (surfaces 0 to 4) remain in the shared row table.
  EXPECT_EQ(SurfaceRowCount(), rows + 5);  // rows stay until the table is reset
  QString error = QStringLiteral("old");
  // Under the default options read errors are not reported, so the error text is cleared to empty.
  EXPECT_EQ(LoadGhostDefinition(QStringLiteral("/proc/self/mem"), &error), 0);
  EXPECT_TRUE(error.isEmpty());
  // The next ghost gets the index the failed ones would have had.
  EXPECT_EQ(loadNamed(QStringLiteral("ok.txt"), QStringLiteral("0:*")), before + 1);
}

TEST_F(GhostDef, ManagerTableOptions) {
  // Options must come before the reset: without the built-in ghost the count becomes 0, though
  // entry 0 still holds the fallback names.
  SetGhostTableOptions(kManagerTable);
  ResetGhostTable();
  EXPECT_EQ(GhostCount(), 0);
  EXPECT_EQ(GetGhost(0).SakuraName, QStringLiteral("さくら"));
  EXPECT_EQ(GetGhost(0).UpdateDate, QStringLiteral("----/--/--"));
  // An index outside the table also gives the unknown-date mark.
  EXPECT_EQ(GetGhost(5).UpdateDate, QStringLiteral("----/--/--"));

  const int cur = loadNamed(QStringLiteral("a.txt"), QStringLiteral("0:*"));
  EXPECT_EQ(cur, 1);
  // A current-format file without an update key gets an all-zero date. Old-format files and blank
  // added entries get the unknown mark.
  EXPECT_EQ(GetGhost(cur).UpdateDate, QStringLiteral("0000/00/00"));
  const int dated = loadNamed(QStringLiteral("b.txt"), QStringLiteral("update=2003/4/1"));
  EXPECT_EQ(GetGhost(dated).UpdateDate, QStringLiteral("2003/04/01"));
  const int old = load(QStringLiteral("c.txt"), QStringLiteral("x\nGHOST,A,B,,"));
  EXPECT_EQ(GetGhost(old).UpdateDate, QStringLiteral("----/--/--"));
  const int added = AddGhost();
  EXPECT_EQ(GetGhost(added).UpdateDate, QStringLiteral("----/--/--"));

  QString error;
  EXPECT_EQ(LoadGhostDefinition(QStringLiteral("/proc/self/mem"), &error), 0);
  EXPECT_FALSE(error.isEmpty());
  // With read errors reported, the message names the path that failed.
  EXPECT_TRUE(error.contains(QStringLiteral("/proc/self/mem")));
  EXPECT_EQ(LoadGhostDefinition(home.file(QStringLiteral("absent.txt")), &error), 0);
  EXPECT_TRUE(error.isEmpty());  // a missing file is no error, only no ghost

  // Setters change real entries only: entry 0 and indices past the count are ignored, which is why
  // entry 0 stays enabled.
  SetGhostEnabled(cur, true);
  SetGhostPublish(cur, true);
  SetGhostEnabled(0, false);
  SetGhostEnabled(GhostCount() + 1, true);
  EXPECT_TRUE(GetGhost(cur).Enabled);
  EXPECT_TRUE(GetGhost(cur).PublishInFMO);
  EXPECT_TRUE(GetGhost(0).Enabled);
}

TEST_F(GhostDef, TableOperations) {
  const int a = AddGhost();
  const int b = AddGhost();
  const int c = AddGhost();
  // The table holds the built-in ghost at 1, so the three blank entries take indices 2, 3 and 4.
  ASSERT_EQ(c, 4);
  SetGhostListName(a, QStringLiteral("a"));
  SetGhostListName(b, QStringLiteral("b"));
  SetGhostListName(c, QStringLiteral("c"));
  EXPECT_FALSE(SwapGhosts(0, a));
  // Swapping needs two indices from 1 to the count; entry 0 and index 5 are refused.
  EXPECT_FALSE(SwapGhosts(a, 5));
  EXPECT_TRUE(SwapGhosts(a, c));
  EXPECT_EQ(GetGhost(a).ListName, QStringLiteral("c"));
  EXPECT_FALSE(RemoveGhost(0));
  EXPECT_FALSE(RemoveGhost(5));
  // Removal moves later entries down. After the swap, c's old slot holds name "a", which moves
  // from 4 to 3, while b stays at 2.
  EXPECT_TRUE(RemoveGhost(a));
  EXPECT_EQ(GhostCount(), 3);
  EXPECT_EQ(GetGhost(2).ListName, QStringLiteral("b"));
  EXPECT_EQ(GetGhost(3).ListName, QStringLiteral("a"));
  EXPECT_TRUE(GetGhost(4).ListName.isEmpty());
  // Indices past the count, or negative ones, return an empty record.
  EXPECT_TRUE(GetGhost(-1).SakuraName.isEmpty());

  // Adding 100 entries checks that the table grows and keeps earlier entries in place.
  for (int k = 0; k < 100; ++k) AddGhost();  // grows past several steps
  EXPECT_EQ(GhostCount(), 103);
  EXPECT_EQ(GetGhost(3).ListName, QStringLiteral("a"));
}

TEST_F(GhostDef, ErrorReport) {
  home.writeBytes(QStringLiteral("f.png"), "x");
  const int ok = loadNamed(QStringLiteral("ok.txt"), QStringLiteral("0:*,10:*,surfacefile=f.png"));
  // bad has a second GHOST record and a missing .bmp. dup uses the same names as bad, so it is
  // also flagged a duplicate, along with its .tif surface file.
  const int bad = load(QStringLiteral("bad.txt"), QStringLiteral("x\nGHOST,A,B,,face.bmp\n1:1\nGHOST"));
  const int dup = load(QStringLiteral("dup.txt"), QStringLiteral("x\nGHOST,A,B,,face.tif\nGHOST"));
  // GhostErrorReport only covers enabled entries, so all three are enabled first.
  for (int i : {ok, bad, dup}) SetGhostEnabled(i, true);
  ASSERT_EQ(GetGhost(bad).ErrorFlags, flag::kBadFormat | flag::kNoSurfaceFile);
  ASSERT_EQ(GetGhost(dup).ErrorFlags, flag::kBadFormat | flag::kWrongSurfaceFile | flag::kDuplicate);

  // Each entry's block is its name in brackets, then one CRLF-ended line per flag: format, surface
  // file, duplicate. A missing base surface comes before the surface file line, as the later check
  // shows.
  const QString badBlock = QStringLiteral("[A]\r\n・不正な書式あり\r\n・サーフィスファイルなし\r\n");
  const QString dupBlock = QStringLiteral("[A]\r\n・不正な書式あり\r\n・不正なサーフィスファイル\r\n・重複注意\r\n");
  EXPECT_EQ(GhostErrorReport(ok), QString());
  EXPECT_EQ(GhostErrorReport(bad), badBlock);
  EXPECT_EQ(GhostErrorReport(99), QString());
  // Index -1 joins the blocks of all enabled entries in index order. ok has no flags and adds
  // nothing, and an index past the table gives an empty report.
  EXPECT_EQ(GhostErrorReport(-1), badBlock + dupBlock);

  const int base = load(QStringLiteral("base.txt"), kHead + QStringLiteral("sakura=B\nunyu=C\n3:3"));
  SetGhostEnabled(base, true);
  EXPECT_EQ(GhostErrorReport(base),
            QStringLiteral("[B]\r\n・\\\\s[0]または\\\\s[10]が存在せず\r\n・サーフィスファイルなし\r\n"));

  SetGhostEnabled(bad, false);
  // The missing-file text is placed at the front of the -1 report. bad, now disabled, drops out.
  SetMissing(QStringLiteral("[存在しない定義ファイル]\r\n・x.txt\r\n"), QString());
  EXPECT_TRUE(GhostErrorReport(-1).startsWith(QStringLiteral("[存在しない定義ファイル]\r\n・x.txt\r\n") + dupBlock));
  EXPECT_EQ(GhostErrorReport(bad), QString());
  ResetGhostTable();
  // The reset also clears the missing-file report.
  EXPECT_TRUE(MissingReport().isEmpty());
  EXPECT_EQ(GhostErrorReport(-1), QString());
}

TEST_F(GhostDef, BadInputLoadsWithoutHarm) {
  // The fixed seed makes the random files the same on every run.
  QRandomGenerator gen(4711);
  std::vector<std::pair<QString, QByteArray>> files;
  for (int k = 0; k < 20; ++k) {
    QByteArray bytes(1 + gen.bounded(4000), '\0');
    for (char& ch : bytes) ch = static_cast<char>(gen.bounded(256));
    // Odd-numbered files get a valid header and names, so their random tail reaches the item
    // parser.
    if (k % 2) bytes.prepend("PLG3\r\nsakura=a\r\nunyu=b\r\n");
    files.push_back({QStringLiteral("random%1.txt").arg(k), bytes});
  }
  const QByteArray good = "PLG3\r\nsakura=\x82\xb3\x82\xad\x82\xe7\r\nunyu=b\r\n0-11:*\r\nalias=0.1=3|4\r\n";
  // Loads each prefix of a valid file, cut every third byte, including cuts inside multibyte
  // names.
  for (int cut = 1; cut < good.size(); cut += 3) files.push_back({QStringLiteral("cut%1.txt").arg(cut), good.left(cut)});
  files.push_back({QStringLiteral("sjis.txt"), "PLG3\r\nsakura=\x82\r\nunyu=\xff\xfe\x81\r\n0:*\x82"});
  files.push_back({QStringLiteral("quote.txt"), "PLG3\r\n\"sakura=a,\r\nunyu=b\r\n0:0"});
  // A name of 3 MiB still loads, while a 5 MiB file is refused before reading. The 40 repeats of
  // 0-32767 would make about 1.3 million rows.
  files.push_back({QStringLiteral("huge.txt"), "PLG3\r\nsakura=" + QByteArray(3 << 20, 'x') + "\r\nunyu=b\r\n0:0"});
  files.push_back({QStringLiteral("oversize.txt"), "PLG3\r\nsakura=" + QByteArray(5 << 20, 'x') + "\r\nunyu=b\r\n0:0"});
  files.push_back({QStringLiteral("many.txt"), "PLG3\r\nsakura=a\r\nunyu=b\r\n" + QByteArray("0-32767:*,").repeated(40)});

  QHash<QString, int> loaded;
  for (const auto& [name, bytes] : files) {
    const int16_t before = GhostCount();
    const int i = LoadGhostDefinition(home.writeBytes(name, bytes));
    loaded[name] = i;
    // Each load either fails and leaves the count as it was, or appends exactly one entry.
    ASSERT_TRUE(i == 0 || i == before + 1) << name.toStdString();
    if (i == 0) {
      EXPECT_EQ(GhostCount(), before) << name.toStdString();
      continue;
    }
    const GhostRecord g = GetGhost(i);
    EXPECT_GE(g.FormatLevel, 2);
    // Every loaded ghost resolves and steps sequences on each side without giving a value below
    // -2.
    for (int side : {-1, 0, 1}) {
      const int sprite = ResolveSurface(i, side, 1);
      EXPECT_GE(sprite, -2);
      NextSequenceSprite(side);
    }
  }
  EXPECT_EQ(GetGhost(loaded[QStringLiteral("huge.txt")]).SakuraName.size(), 3 << 20);
  // Larger than any definition: not read at all.
  EXPECT_EQ(loaded[QStringLiteral("oversize.txt")], 0);
  // Shift_JIS bytes are decoded, and a lone lead byte still leaves a name holding the checked
  // character.
  EXPECT_TRUE(GetGhost(loaded[QStringLiteral("sjis.txt")]).SakuraName.contains(QChar(0x30FB)));
  // The quote opened before sakura= is never closed, so no ghost is added.
  EXPECT_EQ(loaded[QStringLiteral("quote.txt")], 0);
  // The file that names a million surfaces is refused rather than filling memory.
  EXPECT_EQ(loaded[QStringLiteral("many.txt")], 0);
  // The refused files leave the shared row table within this bound.
  EXPECT_LE(SurfaceRowCount(), (1 << 20) + 100000);
}

}  // namespace
