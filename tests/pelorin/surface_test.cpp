/*
 * Tests the surface module. The module maps a requested surface number to a sprite index through
 * substitution rules and GhostIdPart, and keeps loaded sprite sheets in numbered cache slots. It
 * draws cells, marks, number labels and sand-storm noise into the PictureBox attached to each
 * side, and ShowSurface ties ghost lookup, substitution and drawing together. A fixture resets
 * fonts, the ghost table, settings and surfaces around every test, attaches fresh areas per side
 * and writes sheets as BMP files into a temporary home. Tests drive the module through the shared
 * State() record, then check the resolved sprite index or the drawn pixels. Some also save PNGs to
 * the output path for inspection by eye.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <set>
#include <vector>

#include "pelorin/playback/builtin_art.h"
#include "pelorin/playback/surface.h"
#include "pelorin/state/settings.h"
#include "shared/outlined_text.h"
#include "shared/fonts.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/picture_box.h"
#include "test_support.h"

using namespace mdlSurface;
using testing_support::fixture;
using testing_support::outputPath;
using testing_support::TempHome;

namespace {

// Colour of an area where nothing was drawn; the tests expect it beside and below a drawn cell.
const QRgb kWhite = qRgb(255, 255, 255);

// Copies the current record, lets the caller edit the copy and applies it whole, so a test changes
// one field and keeps the rest as SetUp left them.
void changeSettings(const std::function<void(mdlSettings::SettingsRecord&)>& change) {
  mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
  change(s);
  mdlSettings::ApplySettings(s);
}

// Every pixel a colour of its own, so that a copy can be checked pixel by pixel.
QImage patternSheet(int w, int h) {
  // Red carries x mod 256, green carries y mod 256, and blue rises by 40 for every 256 columns.
  // For example, pixel (96, 64) is qRgb(96, 64, 60). Pixels stay distinct while the sheet is under
  // 256 rows tall, and the tests use 192 and 200.
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x & 255, y & 255, 60 + (x >> 8) * 40));
  return img;
}

QImage solidSheet(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

// Bounding box of the pixels of exactly this colour.
QRect extentOf(const QImage& img, QRgb colour, const QRect& within = {}) {
  // A null rectangle means the whole image. Any other rectangle is clipped to the image so the
  // scan never reads outside it.
  const QRect r = within.isNull() ? img.rect() : within & img.rect();
  QRect box;
  // Only the RGB bits are compared, so the alpha byte of Format_RGB32 pixels never matters. The
  // box grows by uniting 1 x 1 rects and stays null when no pixel matches.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) box |= QRect(x, y, 1, 1);
  return box;
}

// Same area rule and colour comparison as extentOf, but counts the matching pixels.
int countOf(const QImage& img, QRgb colour, const QRect& within = {}) {
  const QRect r = within.isNull() ? img.rect() : within & img.rect();
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) ++n;
  return n;
}

class SurfaceFixture : public ::testing::Test {
 protected:
  // Every test starts with font substitutions registered, an empty ghost table, default settings
  // and an empty surface cache.
  void SetUp() override {
    registerFontSubstitutions();
    mdlGhost::SetGhostTableOptions({});
    mdlGhost::ResetGhostTable();
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
    ResetSurfaces();
  }
  void TearDown() override {
    // The random source is cleared as well, so a fixed source set by one test cannot steer the
    // noise of a later one.
    ResetSurfaces();
    mdlGhost::SetRandomSource(nullptr);
    mdlGhost::ResetGhostTable();
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
  }

  // Replaces any earlier box for this side, destroying it, then sizes, shows and attaches the new
  // one. Calling it inside a loop therefore gives each iteration a fresh area.
  PictureBox& area(int side, int w, int h) {
    pics[side] = std::make_unique<PictureBox>();
    pics[side]->resize(w, h);
    pics[side]->show();  // a hidden widget takes its new size only when shown
    Attach(side, pics[side].get());
    return *pics[side];
  }
  // Writing the same name again overwrites the file. Tests use this to see whether the cache reads
  // a file a second time.
  QString sheetFile(const QString& name, const QImage& img) {
    const QString path = home.file(name);
    img.save(path, "BMP");
    return path;
  }
  // The fixture list registers four ghosts. Later tests use index 1 (the built-in one), 2 and 3.
  void loadFixtureGhosts() {
    ASSERT_EQ(mdlGhostList::LoadGhostList(fixture(QStringLiteral("ghost.txt"))), 4);
  }

  TempHome home;
  // Index 0 is the sakura side and 1 the unyu side. Owning the boxes here keeps the attached areas
  // alive until the fixture ends.
  std::unique_ptr<PictureBox> pics[2];
};

using SurfaceSubstitution = SurfaceFixture;
using SurfaceCache = SurfaceFixture;
using SurfaceDraw = SurfaceFixture;
using SurfaceShow = SurfaceFixture;

}  // namespace

TEST_F(SurfaceSubstitution, EveryRuleInOrder) {
  // Rows are grouped by the rule they exercise. For example, in {8, "まゆら", 0, 9, 8} rule 1 turns 8
  // into 9 when the setting is on, and 8 passes through when it is off. A result of -1 hides the
  // side.
  struct Case {
    int n;
    const char16_t* name;
    int side;
    int on;   // with the setting on
    int off;  // with it off
  } cases[] = {
      // pass-through list and the fallback per side
      {3, u"", 0, 3, 3},
      {25, u"誰か", 1, 25, 25},
      {9, u"", 0, 0, 0},
      {9, u"", 1, 10, 10},
      {12, u"誰か", 1, 10, 10},
      {-1, u"さくら", 0, -1, -1},
      {-7, u"双葉", 1, -1, -1},
      // rule 1 (8 -> 9), with one "？" trimmed
      {8, u"まゆら", 0, 9, 8},
      {8, u"陽子？", 0, 9, 8},
      {8, u"まゆら？？", 0, 8, 8},
      {8, u"まゆ", 0, 8, 8},
      // rule 2 after rule 1
      {9, u"姶良", 0, 8, 0},
      {8, u"姶良", 0, 9, 8},
      // rule 3
      {9, u"夜姫", 0, 9, 0},
      {9, u"ヒルデ￥奎子", 0, 9, 0},
      // rule 4
      {9, u"さくら", 0, 7, 0},
      {9, u"黒姉", 0, 7, 0},
      {9, u"ゼロ", 1, 7, 10},
      // rule 5
      {5, u"うにゅう", 1, 10, 5},
      {40, u"どどめうにゅう", 0, 10, 0},
      {1, u"八頭身君主", 1, 11, 1},
      {11, u"うにゅう", 1, 11, 11},
      // rule 6 over rule 5
      {10, u"54", 1, -1, 10},
      {10, u"完膚無きまでにうにゅう", 1, -1, 10},
      {5, u"完膚無きまでにうにゅう", 1, 10, 5},
      {10, u"何とかしてください", 0, -1, 10},
      // rule 7
      {12, u"さくら", 1, 10, 10},
      {20, u"偽補完さくら", 0, 0, 0},
      {24, u"さくら", 0, 7, 0},
      {24, u"さくら2", 0, 0, 0},
      // rule 8 (-2 falls back per side)
      {11, u"せりこ", 0, 0, 11},
      {11, u"せりこXP", 1, 10, 11},
      {22, u"せりこ", 0, 5, 0},
      {65, u"せりこ", 0, 5, 0},
      // rule 9
      {40, u"双葉", 0, 24, 0},
      {7, u"双葉", 0, 24, 7},
      {8, u"双葉", 0, 9, 8},
      {11, u"双葉", 1, 10, 11},
      {20, u"双葉", 0, 5, 0},
      {30, u"双葉", 0, 9, 0},
      {50, u"双葉", 0, 2, 0},
      {60, u"双葉", 0, 9, 0},
      {70, u"双葉", 0, 3, 0},
      {75, u"双葉", 0, 1, 0},
      {80, u"双葉", 0, 4, 0},
      // rule 10
      {8, u"なる", 0, 0, 8},
      {8, u"なる", 1, 10, 8},
      // rule 11
      {14, u"ねここ", 1, 10, 10},
      {16, u"黒ねここ", 1, 10, 10},
      {12, u"ねここ", 0, 11, 0},
      {17, u"黒ねここ", 1, 11, 10},
      // rule 12 over rule 4; rule 1 still applies to 8
      {7, u"あると", 0, 7, 7},
      {8, u"あると", 0, 9, 8},
      {9, u"あると", 0, 7, 0},
      // rule 13
      {1, u"毒子", 0, 5, 1},
      {5, u"毒子", 0, 0, 5},
      {9, u"毒子", 0, 1, 0},
      // rule 14, exact only
      {6, u"空", 0, 2, 6},
      {9, u"空", 0, 2, 0},
      {6, u"空き", 0, 6, 6},
  };
  // The setting is applied before each pass, so SubstituteSurface sees the current
  // ChangeDefaultSurface. The failure message names the number, the name, the side and the
  // setting.
  for (bool on : {true, false}) {
    changeSettings([on](mdlSettings::SettingsRecord& s) { s.ChangeDefaultSurface = on; });
    for (const Case& c : cases)
      EXPECT_EQ(SubstituteSurface(c.n, QString::fromUtf16(c.name), c.side), on ? c.on : c.off)
          << c.n << " " << QString::fromUtf16(c.name).toStdString() << " side " << c.side << " on " << on;
  }
}

// Part 0 is the text before the first comma and part 1 everything after it. "(N/A)" gives empty
// parts. A name without a comma gets "？" appended to part 0 and gives "？" as part 1.
TEST(SurfaceGhostIdPart, SplitsAtTheFirstComma) {
  struct Case {
    const char16_t* text;
    int which;
    const char16_t* want;
  } cases[] = {
      {u"", 0, u""},          {u"(N/A)", 0, u""},     {u"(N/A)", 1, u""},
      {u"さくら,うにゅう", 0, u"さくら"}, {u"さくら,うにゅう", 1, u"うにゅう"},
      {u"a,b,c", 0, u"a"},    {u"a,b,c", 1, u"b,c"},  {u",b", 0, u""},
      {u"双葉", 0, u"双葉？"}, {u"双葉", 1, u"？"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GhostIdPart(QString::fromUtf16(c.text), c.which), QString::fromUtf16(c.want))
        << QString::fromUtf16(c.text).toStdString() << " " << c.which;
}

// SurfaceBufferID 0 to 3 give 1, 5, 10 and 30 slots. The out-of-range ids 4 and -1 fall back to 5,
// the same as id 1.
TEST_F(SurfaceCache, SizeFollowsTheSetting) {
  struct Case {
    int16_t id;
    int size;
  } cases[] = {{0, 1}, {1, 5}, {2, 10}, {3, 30}, {4, 5}, {-1, 5}};
  for (const Case& c : cases) {
    // Resetting first makes each case start from a cache that was never initialised.
    ResetSurfaces();
    InitSurfaceCache(c.id);
    EXPECT_EQ(CacheSize(), c.size) << c.id;
  }
  // Without an explicit start the cache follows the settings record.
  ResetSurfaces();
  // With no InitSurfaceCache after the reset, CacheSize takes its size from SurfaceBufferID, so id
  // 2 gives 10.
  changeSettings([](mdlSettings::SettingsRecord& s) { s.SurfaceBufferID = 2; });
  EXPECT_EQ(CacheSize(), 10);
}

TEST_F(SurfaceCache, SlotZeroHoldsTheBuiltInSheet) {
  InitSurfaceCache(1);
  const QImage& sheet = CachePicture(0);
  ASSERT_FALSE(sheet.isNull());
  // Cells are 48 by 64, so perRow times the row count is the number of cells the sheet holds. That
  // number must cover every built-in sprite.
  const int perRow = sheet.width() / 48;
  EXPECT_GE(perRow * (sheet.height() / 64), builtinArt::kSpriteCount);
  // Slot 0 has no path. Slot 6 lies past a five-slot cache and slot -1 is negative, so both give
  // null images.
  EXPECT_TRUE(CachePath(0).isEmpty());
  EXPECT_TRUE(CachePicture(6).isNull());
  EXPECT_TRUE(CachePicture(-1).isNull());
}

// Slot 0 is never handed out, so five sheets fill slots 1 to 5. A repeat is found by comparing
// path text. Once the cache is full, a new sheet goes to the slot after the one used last and
// wraps past 5 back to 1. A spelling with "./" names the same file as paths[7] but differs as
// text, so it takes the next slot, 3.
TEST_F(SurfaceCache, FillsThenCyclesAndReusesByExactPath) {
  InitSurfaceCache(1);
  std::vector<QString> paths;
  for (int k = 0; k < 8; ++k)
    paths.push_back(sheetFile(QStringLiteral("s%1.bmp").arg(k), solidSheet(48, 64, qRgb(k * 20, 0, 0))));

  // Sheet k is red k*20, which lets the pixel checks below tell which file a slot holds.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(LoadSurfaceSheet(paths[k]), k + 1);
  EXPECT_EQ(LoadSurfaceSheet(paths[2]), 3);  // already there
  // Full: the slot after the one used last.
  EXPECT_EQ(LoadSurfaceSheet(paths[5]), 4);
  EXPECT_EQ(CachePath(4), paths[5]);
  EXPECT_EQ(CachePicture(4).pixel(0, 0), qRgb(100, 0, 0));
  EXPECT_EQ(LoadSurfaceSheet(paths[6]), 5);
  // After slot 5 the cycle wraps to 1, skipping slot 0.
  EXPECT_EQ(LoadSurfaceSheet(paths[7]), 1);
  // paths[3] lost its slot to paths[5]: it is read again into the next one.
  EXPECT_EQ(LoadSurfaceSheet(paths[3]), 2);
  EXPECT_EQ(CachePath(2), paths[3]);
  EXPECT_EQ(CachePicture(2).pixel(0, 0), qRgb(60, 0, 0));
  // The comparison is exact: another spelling of the same file takes a slot of its own.
  EXPECT_EQ(LoadSurfaceSheet(home.path() + QStringLiteral("./s7.bmp")), 3);
}

TEST_F(SurfaceCache, WithOneSlotGhostsTakingTurnsReloadEveryTime) {
  // Id 0 gives a single slot, slot 1. The two sheets take turns in it, and each load reads its
  // file again.
  InitSurfaceCache(0);
  const QString a = sheetFile("a.bmp", solidSheet(48, 64, qRgb(10, 20, 30)));
  const QString b = sheetFile("b.bmp", solidSheet(48, 64, qRgb(40, 50, 60)));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(LoadSurfaceSheet(a), 1);
    EXPECT_EQ(CachePicture(1).pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(LoadSurfaceSheet(b), 1);
    EXPECT_EQ(CachePicture(1).pixel(0, 0), qRgb(40, 50, 60));
  }
  // The same ghost twice in a row keeps its picture: a changed file is not read again.
  sheetFile("b.bmp", solidSheet(48, 64, qRgb(0, 0, 0)));
  // b already holds slot 1, so it is found by path, and the black file just written over it is not
  // read.
  EXPECT_EQ(LoadSurfaceSheet(b), 1);
  EXPECT_EQ(CachePicture(1).pixel(0, 0), qRgb(40, 50, 60));
}

TEST_F(SurfaceCache, LargerCachesCreateSlotsWhenNeeded) {
  // Id 3 gives 30 slots. They fill in order 1 to 30, and the 31st sheet wraps to slot 1.
  InitSurfaceCache(3);
  for (int k = 1; k <= 30; ++k)
    ASSERT_EQ(LoadSurfaceSheet(sheetFile(QStringLiteral("g%1.bmp").arg(k), solidSheet(48, 64, qRgb(k, k, k)))), k);
  EXPECT_EQ(CachePicture(30).pixel(0, 0), qRgb(30, 30, 30));
  EXPECT_EQ(LoadSurfaceSheet(sheetFile("g31.bmp", solidSheet(48, 64, qRgb(31, 31, 31)))), 1);

  // A smaller cache afterwards keeps what it can hold and cycles within its size.
  InitSurfaceCache(1);
  // Shrinking to five slots keeps the entries of slots 1 to 5 and forgets the rest. g3 is still
  // found in slot 3, and g12, no longer held, goes to the next slot after it, 4.
  EXPECT_EQ(CacheSize(), 5);
  EXPECT_TRUE(CachePath(6).isEmpty());
  EXPECT_EQ(LoadSurfaceSheet(home.file("g3.bmp")), 3);
  EXPECT_EQ(LoadSurfaceSheet(home.file("g12.bmp")), 4);
}

TEST_F(SurfaceCache, FlushForgetsEveryPath) {
  InitSurfaceCache(1);
  const QString a = sheetFile("a.bmp", solidSheet(48, 64, qRgb(1, 2, 3)));
  const QString b = sheetFile("b.bmp", solidSheet(48, 64, qRgb(4, 5, 6)));
  EXPECT_EQ(LoadSurfaceSheet(a), 1);
  EXPECT_EQ(LoadSurfaceSheet(b), 2);
  // A true second argument flushes the cache. It returns -1 and clears every path whatever the
  // path argument is, even an empty one.
  EXPECT_EQ(LoadSurfaceSheet(a, true), -1);
  EXPECT_EQ(LoadSurfaceSheet(QString(), true), -1);
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(CachePath(k).isEmpty()) << k;
  // The file is read again into a fresh slot.
  sheetFile("a.bmp", solidSheet(48, 64, qRgb(7, 8, 9)));
  // The flush cleared the paths but not the cycle position. The reread sheet therefore lands in
  // slot 3, after slot 2 which was used last.
  EXPECT_EQ(LoadSurfaceSheet(a), 3);
  EXPECT_EQ(CachePicture(3).pixel(0, 0), qRgb(7, 8, 9));
}

// Empty, missing and undecodable files all give -1 and store no path.
TEST_F(SurfaceCache, AnUnreadableSheetGivesMinusOne) {
  InitSurfaceCache(1);
  const QString good = sheetFile("good.bmp", solidSheet(48, 64, qRgb(1, 1, 1)));
  EXPECT_EQ(LoadSurfaceSheet(QString()), -1);
  EXPECT_EQ(LoadSurfaceSheet(home.file("missing.bmp")), -1);
  EXPECT_TRUE(CachePath(1).isEmpty());
  EXPECT_EQ(LoadSurfaceSheet(home.writeBytes("noise.bmp", QByteArray(500, '\x55'))), -1);
  // A PNG that does not decode counts as unreadable too, so that its mark is shown.
  EXPECT_EQ(LoadSurfaceSheet(home.writeBytes("broken.png", QByteArray("\x89PNG\r\n\x1a\n...", 11))), -1);
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(CachePath(k).isEmpty()) << k;
  // The good sheet lands in slot 4, not 1: the failed loads before it moved the cycle position on
  // although they stored nothing.
  EXPECT_EQ(LoadSurfaceSheet(good), 4);
  EXPECT_EQ(LoadSurfaceSheet(fixture("ghosts/kiri/kiri.png")), 5);
  // 192 by 256 is four cells across and four rows down.
  EXPECT_EQ(CachePicture(5).size(), QSize(192, 256));
}

TEST_F(SurfaceDraw, ScaleTwoCopiesTheCellPixelForPixel) {
  InitSurfaceCache(1);
  // At scale 2, one sheet pixel maps to one area pixel. Sprite 6 is column 6 % 4 = 2 and row 1, at
  // (96, 64). Sprite 9 is column 1 and row 2, at (48, 128).
  const QImage sheet = patternSheet(200, 192);  // four cells to a row, a spare strip of 8
  State().SurfaceSlot = LoadSurfaceSheet(sheetFile("p.bmp", sheet));
  ASSERT_EQ(State().SurfaceSlot, 1);
  PictureBox& sakura = area(0, 60, 80);
  PictureBox& unyu = area(1, 60, 60);
  State().SpriteIndex[0] = 6;  // column 2, row 1
  State().SpriteIndex[1] = 9;  // column 1, row 2
  DrawSurface(0);
  DrawSurface(1);
  // The label sits in the bottom rows; everything above it is the cell.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(sakura.image().pixel(x, y), sheet.pixel(96 + x, 64 + y)) << x << "," << y;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if (x < 40 || y < 40) {
        ASSERT_EQ(unyu.image().pixel(x, y), sheet.pixel(48 + x, 128 + 16 + y)) << x << "," << y;
      }
  // Right of the 48-pixel cell the 60-wide area stays white. Likewise, below the 48-row unyu
  // picture, row 49 stays white.
  EXPECT_EQ(sakura.image().pixel(50, 10), kWhite);
  EXPECT_EQ(unyu.image().pixel(10, 49), kWhite);
}

TEST_F(SurfaceDraw, DestinationSizeFollowsTheScale) {
  InitSurfaceCache(1);
  // Upper 16 rows of the cell in one colour, the lower part in another.
  QImage sheet = solidSheet(48, 64, qRgb(200, 30, 30));
  QPainter(&sheet).fillRect(0, 16, 48, 48, QColor(30, 30, 200));
  State().SurfaceSlot = LoadSurfaceSheet(sheetFile("two.bmp", sheet));
  const QRgb top = qRgb(200, 30, 30), low = qRgb(30, 30, 200);
  // At scale s the sakura picture spans 24s by 32s, so scale 2 is one to one. For example, scale 3
  // draws 72 by 96, with red about 24 rows tall.
  for (int scale : {1, 2, 3, 4, 6}) {
    State().SurfaceScale = static_cast<int16_t>(scale);
    State().SpriteIndex[0] = 0;
    State().SpriteIndex[1] = 0;
    PictureBox& sakura = area(0, 160, 220);
    PictureBox& unyu = area(1, 160, 220);
    DrawSurface(0);
    DrawSurface(1);
    // The bottom 14 rows are left out because the number label may be drawn there.
    const QRect drawn = sakura.image().rect().adjusted(0, 0, 0, -14);  // without the label
    // The row where the two colours meet may be averaged when stretched.
    const QRect upper = extentOf(sakura.image(), top, drawn);
    EXPECT_EQ(upper.topLeft(), QPoint(0, 0)) << scale;
    EXPECT_EQ(upper.width(), scale * 24) << scale;
    // The 16 red rows become 16 * s / 2 = 8s rows, within one row either way.
    EXPECT_NEAR(upper.height(), scale * 8, 1) << scale;
    EXPECT_EQ(extentOf(sakura.image(), low, drawn).bottomRight(), QPoint(scale * 24 - 1, scale * 32 - 1)) << scale;
    // The unyu side shows only the lower part, without a trace of the upper rows.
    EXPECT_EQ(extentOf(unyu.image(), low, drawn), QRect(0, 0, scale * 24, scale * 24)) << scale;
    EXPECT_EQ(countOf(unyu.image(), top), 0) << scale;
  }
}

TEST_F(SurfaceDraw, ScaleOneAveragesColours) {
  InitSurfaceCache(1);
  QImage sheet(48, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 48; ++x) sheet.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  State().SurfaceSlot = LoadSurfaceSheet(sheetFile("check.bmp", sheet));
  State().SurfaceScale = 1;
  PictureBox& sakura = area(0, 40, 60);
  // At scale 1 the 48 x 64 checkerboard shrinks to 24 x 32, so each area pixel covers two by two
  // sheet pixels. The sampled points all lie inside that picture.
  DrawSurface(0);
  // Halftone stretching turns the fine checks into grey instead of dropping every other pixel.
  for (QPoint p : {QPoint(5, 5), QPoint(12, 20), QPoint(20, 8)}) {
    const int g = qGray(sakura.image().pixel(p));
    // Grey between 60 and 200 means black and white were mixed. Dropping pixels would leave pure
    // black or pure white.
    EXPECT_GT(g, 60) << p.x() << "," << p.y();
    EXPECT_LT(g, 200) << p.x() << "," << p.y();
  }
}

TEST_F(SurfaceDraw, ANarrowSheetShowsItsTopLeftCellForEverySprite) {
  InitSurfaceCache(1);
  // A 40-wide sheet holds no complete 48-pixel column, yet sprites 0, 3 and 17 all draw its
  // top-left 40 x 64.
  const QImage sheet = patternSheet(40, 200);
  State().SurfaceSlot = LoadSurfaceSheet(sheetFile("narrow.bmp", sheet));
  PictureBox& sakura = area(0, 60, 90);
  for (int sprite : {0, 3, 17}) {
    State().SpriteIndex[0] = sprite;
    DrawSurface(0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(sakura.image().pixel(x, y), sheet.pixel(x, y)) << sprite;
    // Nothing lies beyond the sheet's edge.
    EXPECT_EQ(sakura.image().pixel(44, 30), kWhite);
  }
}

TEST_F(SurfaceDraw, ASpriteBeyondTheSheetLeavesTheAreaEmpty) {
  InitSurfaceCache(1);
  // A 96 x 64 sheet holds only sprites 0 and 1. Sprites 2, 5 and 32767 draw none of its colour.
  State().SurfaceSlot = LoadSurfaceSheet(sheetFile("one.bmp", solidSheet(96, 64, qRgb(9, 9, 9))));
  PictureBox& sakura = area(0, 60, 90);
  for (int sprite : {2, 5, 32767}) {
    State().SpriteIndex[0] = sprite;
    DrawSurface(0);
    EXPECT_EQ(countOf(sakura.image(), qRgb(9, 9, 9)), 0) << sprite;
  }
}

TEST_F(SurfaceDraw, MissingSheetShowsTheRedMarkAndSandStormWhenAsked) {
  InitSurfaceCache(1);
  PictureBox& sakura = area(0, 60, 80);
  // -1 is what LoadSurfaceSheet returns for an unreadable sheet. The red mark appears only in the
  // top-left corner, and no grey noise appears until ShowSandStorm is set.
  State().SurfaceSlot = -1;
  State().SpriteIndex[0] = 0;
  DrawSurface(0);
  const QRect corner(2, 2, 14, 14);
  EXPECT_GT(countOf(sakura.image(), qRgb(255, 0, 0), corner), 10);
  EXPECT_GT(countOf(sakura.image(), qRgb(255, 255, 255), corner), 2);
  EXPECT_EQ(countOf(sakura.image(), qRgb(255, 0, 0)), countOf(sakura.image(), qRgb(255, 0, 0), corner));
  EXPECT_EQ(countOf(sakura.image(), qRgb(200, 200, 200)), 0);

  changeSettings([](mdlSettings::SettingsRecord& s) { s.ShowSandStorm = true; });
  // A fixed random value of 0.5 makes the noise repeatable. Grey 200 is the noise background and
  // grey 170 its line, as the sand-storm test also shows.
  SetRandomSource([] { return 0.5; });
  DrawSurface(0);
  EXPECT_GT(countOf(sakura.image(), qRgb(255, 0, 0), corner), 10);
  EXPECT_EQ(sakura.image().pixel(50, 40), qRgb(200, 200, 200));
  EXPECT_EQ(sakura.image().pixel(30, 40), qRgb(170, 170, 170));
  sakura.savePng(outputPath("surface_missing_sheet.png"));
}

TEST_F(SurfaceDraw, HiddenSideIsEmptyOrNoise) {
  InitSurfaceCache(1);
  PictureBox& unyu = area(1, 60, 60);
  // A sprite index of -1 hides the side. Without the setting the area stays white and shows no red
  // mark; with ShowSandStorm noise fills it.
  State().SpriteIndex[1] = -1;
  State().Surface[1] = -1;
  DrawSurface(1);
  EXPECT_EQ(unyu.image().pixel(20, 20), kWhite);
  EXPECT_EQ(countOf(unyu.image(), qRgb(255, 0, 0)), 0);
  changeSettings([](mdlSettings::SettingsRecord& s) { s.ShowSandStorm = true; });
  DrawSurface(1);
  EXPECT_NE(unyu.image().pixel(20, 20), kWhite);
  // The label of a negative number is wider and still ends at the right edge.
  EXPECT_GT(countOf(unyu.image(), qRgb(0, 0, 0), QRect(60 - 16, 48, 16, 12)), 3);
}

TEST_F(SurfaceDraw, UnknownGhostMarkOnlyWithTheSetting) {
  InitSurfaceCache(1);
  PictureBox& sakura = area(0, 60, 80);
  // CurrentGhost 0 with GhostMissing set draws a blue mark in the top-right corner under default
  // settings. Turning ShowMarkUnkownGhost off removes it.
  State().CurrentGhost = 0;
  State().GhostMissing = true;
  const QRect corner(60 - 14, 0, 14, 14);
  DrawSurface(0);
  EXPECT_GT(countOf(sakura.image(), qRgb(0, 0, 255), corner), 4);
  EXPECT_GT(countOf(sakura.image(), qRgb(230, 230, 255), corner), 4);
  sakura.savePng(outputPath("surface_unknown_ghost.png"));
  changeSettings([](mdlSettings::SettingsRecord& s) { s.ShowMarkUnkownGhost = false; });
  DrawSurface(0);
  EXPECT_EQ(countOf(sakura.image(), qRgb(0, 0, 255), corner), 0);
}

TEST_F(SurfaceDraw, UndefinedSurfaceMarkOnRegisteredGhosts) {
  loadFixtureGhosts();
  InitSurfaceCache(1);
  PictureBox& sakura = area(0, 60, 80);
  State().CurrentGhost = 2;
  State().SurfaceSlot = LoadSurfaceSheet(mdlGhost::GetGhost(2).SurfaceFilePath);
  const QRect corner(1, 1, 14, 14);
  struct Case {
    int surface;
    bool setting;
    bool mark;
  } cases[] = {{33, true, true}, {33, false, false}, {25, true, false}, {-1, true, false}};
  for (const Case& c : cases) {
    changeSettings([&](mdlSettings::SettingsRecord& s) { s.ShowMarkUnkownSurface = c.setting; });
    State().Surface[0] = static_cast<int16_t>(c.surface);
    ShowSurface(0);
    EXPECT_EQ(countOf(sakura.image(), qRgb(215, 215, 0), corner) > 4, c.mark) << c.surface;
    if (c.surface == 33) {
      EXPECT_EQ(State().SpriteIndex[0], 0);  // its surface 0 stands in
    }
    if (c.mark) sakura.savePng(outputPath("surface_undefined_mark.png"));
  }
  // The built-in ghost addressed directly is registered too.
  State().CurrentGhost = 1;
  State().SurfaceSlot = 0;
  State().Surface[0] = 33;
  changeSettings([](mdlSettings::SettingsRecord& s) { s.ShowMarkUnkownSurface = true; });
  ShowSurface(0);
  EXPECT_GT(countOf(sakura.image(), qRgb(215, 215, 0), corner), 4);
}

TEST_F(SurfaceDraw, NumberLabelInTheBottomCorners) {
  InitSurfaceCache(1);
  PictureBox& sakura = area(0, 70, 90);
  PictureBox& unyu = area(1, 70, 70);
  // Sakura's label "5" sits bottom-left, in black over a pinkish outline (255, 239, 239). Unyu's
  // "123" sits bottom-right over a bluish outline (239, 239, 255). The opposite parts of each area
  // hold no black.
  State().SurfaceSlot = -2;  // no picture to disturb the label; the red mark stays top left
  State().Surface[0] = 5;
  State().Surface[1] = 123;
  DrawSurface(0);
  DrawSurface(1);
  EXPECT_GT(countOf(sakura.image(), qRgb(0, 0, 0), QRect(1, 90 - 11, 10, 11)), 3);
  EXPECT_GT(countOf(sakura.image(), qRgb(255, 239, 239), QRect(1, 90 - 11, 10, 11)), 3);
  EXPECT_EQ(countOf(sakura.image(), qRgb(0, 0, 0), QRect(20, 60, 50, 30)), 0);
  EXPECT_GT(countOf(unyu.image(), qRgb(0, 0, 0), QRect(70 - 24, 70 - 11, 24, 11)), 6);
  EXPECT_GT(countOf(unyu.image(), qRgb(239, 239, 255), QRect(70 - 25, 70 - 11, 25, 11)), 6);
  EXPECT_EQ(countOf(unyu.image(), qRgb(0, 0, 0), QRect(0, 50, 40, 20)), 0);
}

TEST_F(SurfaceDraw, OutlinedTextCountsSmallCoordinatesFromTheFarEdges) {
  PictureBox& sakura = area(0, 80, 80);
  // Negative coordinates count from the right and bottom edges. In an 80-pixel area, -20 and -15
  // keep the text's left at least at 59 and its top at least at 64.
  DrawOutlinedText(sakura, -20, -15, QStringLiteral("8"), QColor(0, 0, 0), QColor(255, 0, 0));
  const QRect all = extentOf(sakura.image(), qRgb(255, 0, 0)) | extentOf(sakura.image(), qRgb(0, 0, 0));
  EXPECT_GE(all.left(), 80 - 21);
  EXPECT_GE(all.top(), 80 - 16);
  // The outline surrounds the text on every side.
  const QRect ink = extentOf(sakura.image(), qRgb(0, 0, 0));
  const QRect rim = extentOf(sakura.image(), qRgb(255, 0, 0));
  // The outline is the ink's bounding box grown by exactly one pixel on every side.
  EXPECT_EQ(rim, ink.adjusted(-1, -1, 1, 1));
}

TEST_F(SurfaceDraw, SandStormDrawsThreeLinesPerRowFromTheRandomSource) {
  PictureBox& sakura = area(0, 50, 30);
  int draws = 0;
  // r1, r2, r3 of one line: from x = 5 to x = 50 in grey 100.
  const double cycle[3] = {0.45, 0.6, 0.0};
  SetRandomSource([&] { return cycle[draws++ % 3]; });
  DrawSandStorm(sakura);
  // Three lines of three draws each make 9 draws a row. The rows run over height plus one, 31 for
  // a height of 30, so 279 draws in all.
  EXPECT_EQ(draws, 9 * (30 + 1));
  for (int y : {0, 15, 29}) {
    EXPECT_EQ(sakura.image().pixel(4, y), qRgb(200, 200, 200));
    EXPECT_EQ(sakura.image().pixel(5, y), qRgb(100, 100, 100));
    EXPECT_EQ(sakura.image().pixel(49, y), qRgb(100, 100, 100));
  }
  // Lines that fall left of the area leave the plain grey.
  SetRandomSource([] { return 0.0; });
  DrawSandStorm(sakura);
  // With 0.0 every line falls left of the area, so all 50 * 30 pixels keep the grey 200
  // background.
  EXPECT_EQ(countOf(sakura.image(), qRgb(200, 200, 200)), 50 * 30);
  SetRandomSource([] { return 0.5; });
  DrawSandStorm(sakura);
  // With 0.5 the lines cover columns 10 to 39 of every row in grey 170.
  EXPECT_EQ(extentOf(sakura.image(), qRgb(170, 170, 170)), QRect(10, 0, 30, 30));
  sakura.savePng(outputPath("surface_sand_fixed.png"));
  SetRandomSource(nullptr);
  // A null source restores the real random values, so only the picture is saved.
  DrawSandStorm(sakura);
  sakura.savePng(outputPath("surface_sand.png"));
}

TEST_F(SurfaceShow, UnregisteredGhostsUseTheBuiltInGhostWithSubstitution) {
  InitSurfaceCache(1);
  area(0, 48, 64);
  area(1, 48, 48);
  // Ghost 0 stands for an unregistered ghost, drawn from the built-in sheet in slot 0. The ghost
  // name comes from GhostText and then passes through substitution. For example, "さくら" with
  // surface 9 gives 7 when the setting is on and 0 when it is off. "双葉" with 40 would give 24,
  // which the built-in ghost lacks, so 0 is used.
  State().CurrentGhost = 0;
  State().SurfaceSlot = 0;
  struct Case {
    const char16_t* ghost;
    int side;
    int16_t surface;
    bool setting;
    int sprite;
  } cases[] = {
      {u"さくら,うにゅう", 0, 9, true, 7},
      {u"さくら,うにゅう", 0, 9, false, 0},
      {u"双葉,x", 0, 40, true, 0},     // 24 is not one of the built-in ghost's surfaces
      {u"毒子", 0, 1, true, 5},        // "毒子？" after the name without a comma
      {u"誰か,だれ", 1, 12, true, 10},
      {u"誰か,だれ", 1, 11, true, 11},
      {u"せりこ,x", 0, 65, true, 5},
      {u"(N/A)", 0, 65, true, 0},
      {u"54,x", 1, 10, true, -1},
      {u"誰か,だれ", 0, -1, true, -1},
  };
  for (const Case& c : cases) {
    changeSettings([&](mdlSettings::SettingsRecord& s) { s.ChangeDefaultSurface = c.setting; });
    State().GhostText = QString::fromUtf16(c.ghost);
    State().Surface[c.side] = c.surface;
    ShowSurface(c.side);
    EXPECT_EQ(State().SpriteIndex[c.side], c.sprite) << QString::fromUtf16(c.ghost).toStdString() << " " << c.surface;
  }
}

TEST_F(SurfaceShow, RegisteredGhostsResolveTheirOwnSurfaces) {
  loadFixtureGhosts();
  InitSurfaceCache(1);
  PictureBox& sakura = area(0, 48, 64);
  State().CurrentGhost = 1;
  State().SurfaceSlot = 0;
  State().Surface[0] = 65;
  ShowSurface(0);
  // Ghost 1 of the fixture list is the built-in ghost. Its surface 65 resolves to sprite 12, as in
  // BuiltInGhostPictures.
  EXPECT_EQ(State().SpriteIndex[0], 12);

  State().CurrentGhost = 3;  // mochi, legacy format
  State().SurfaceSlot = LoadSurfaceSheet(mdlGhost::GetGhost(3).SurfaceFilePath);
  ASSERT_GT(State().SurfaceSlot, 0);
  State().Surface[0] = 30;
  ShowSurface(0);
  EXPECT_EQ(State().SpriteIndex[0], 13);
  const QImage& sheet = CachePicture(State().SurfaceSlot);
  // Sprite 13 of a six-to-a-row sheet: column 1, row 2.
  EXPECT_EQ(sakura.image().pixel(24, 30), sheet.pixel(48 + 24, 128 + 30));
}

TEST_F(SurfaceShow, SequencesReplaceTheResolvedSpriteAtOnce) {
  loadFixtureGhosts();
  InitSurfaceCache(1);
  area(0, 48, 64);
  State().CurrentGhost = 2;  // kiri: sprite 0 blinks through 12
  State().SurfaceSlot = LoadSurfaceSheet(mdlGhost::GetGhost(2).SurfaceFilePath);
  State().Surface[0] = 0;
  ShowSurface(0);
  // Kiri's sprite 0 starts its sequence, so 12 is shown first. The next step of the sequence
  // returns 0.
  EXPECT_EQ(State().SpriteIndex[0], 12);
  const mdlGhost::SequenceStep next = mdlGhost::NextSequenceSprite(0);
  EXPECT_TRUE(next.stepped);
  EXPECT_EQ(next.sprite, 0);

  changeSettings([](mdlSettings::SettingsRecord& s) { s.UseSequentialSplite = false; });
  ShowSurface(0);
  // With UseSequentialSplite off, the sprite resolved for surface 0 is shown as it is.
  EXPECT_EQ(State().SpriteIndex[0], 0);
}

TEST_F(SurfaceShow, WithoutAreasNothingIsDrawnAndNothingBreaks) {
  InitSurfaceCache(1);
  State().Surface[0] = 3;
  // No area is attached to either side. The sprite is still resolved, and the out-of-range side 2
  // and DrawSurface(-1) only have to return.
  ShowSurface(0);
  ShowSurface(1);
  ShowSurface(2);
  DrawSurface(-1);
  EXPECT_EQ(State().SpriteIndex[0], 3);
}

TEST_F(SurfaceShow, BuiltInGhostPictures) {
  InitSurfaceCache(1);
  State().CurrentGhost = 1;
  State().SurfaceSlot = 0;
  for (int16_t scale : {2, 4}) {
    State().SurfaceScale = scale;
    const int w = scale * 24, h = scale * 32;
    // Thirteen pictures in a row with four-pixel gaps, saved for inspection by eye. Surfaces 10
    // and 11 go to the unyu side, whose area is scale*24 square. Surface 65 shows sprite 12.
    QImage strip(13 * (w + 4), h, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    int k = 0;
    for (int16_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 65, 10, 11}) {
      const int side = n == 10 || n == 11 ? 1 : 0;
      PictureBox& box = area(side, w, side == 0 ? h : scale * 24);
      State().Surface[side] = n;
      ShowSurface(side);
      EXPECT_EQ(State().SpriteIndex[side], n == 65 ? 12 : n);
      p.drawImage(k++ * (w + 4), 0, box.image());
    }
    p.end();
    EXPECT_TRUE(strip.save(outputPath(QStringLiteral("surface_builtin_scale%1.png").arg(scale))));
  }
}

TEST(SurfaceArt, SheetHasThirteenDistinctSprites) {
  const QImage sheet = BuiltInSpriteSheet();
  // The built-in sheet is four cells across and four rows down, 16 cells. Cell k starts at (k % 4
  // * 48, k / 4 * 64); for example, cell 10 starts at (96, 128).
  ASSERT_EQ(sheet.width() / 48 * (sheet.height() / 64), 16);
  const QRgb background = sheet.pixel(0, 0);
  std::vector<QImage> cells;
  for (int k = 0; k < builtinArt::kSpriteCount; ++k) {
    const QImage cell = sheet.copy(k % 4 * 48, k / 4 * 64, 48, 64);
    std::set<QRgb> colours;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 48; ++x) colours.insert(cell.pixel(x, y));
    EXPECT_GT(colours.size(), 60u) << k;  // a drawing, not a placeholder
    for (const QImage& other : cells) EXPECT_NE(cell, other) << k;
    cells.push_back(cell);
  }
  // The creature keeps to the lower 48 x 48 of his cells.
  for (int k : {10, 11}) {
    // Cells 10 and 11 must keep their top 16 rows in the background colour taken from pixel (0,
    // 0).
    const QImage upper = cells[k].copy(0, 0, 48, 16);
    EXPECT_EQ(countOf(upper, background), 48 * 16) << k;
  }
  EXPECT_TRUE(sheet.save(outputPath("builtin_sheet.png")));
  EXPECT_TRUE(sheet.scaled(sheet.size() * 4).save(outputPath("builtin_sheet_x4.png")));
}

TEST(SurfaceArt, LogoImageAndMaskFitTogether) {
  const QImage image = LogoImage();
  const QImage mask = LogoMask();
  ASSERT_EQ(image.size(), mask.size());
  EXPECT_GE(image.width(), 40);
  EXPECT_LE(image.width(), 80);
  EXPECT_EQ(image.height(), 20);
  int inside = 0;
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) {
      const QRgb m = mask.pixel(x, y) & 0xffffff;
      ASSERT_TRUE(m == 0xffffff || m == 0) << x << "," << y;
      // Where the mask is black the image must be white, and the white mask pixels count as the
      // logo.
      if (m == 0) {
        EXPECT_EQ(image.pixel(x, y) & 0xffffff, 0xffffffu) << x << "," << y;
      }
      if (m != 0) ++inside;
    }
  EXPECT_GT(inside, 200);

  // Drawn the masked way over a dark window colour, the background stays where there is no logo.
  PictureBox box;
  box.resize(image.size());
  box.show();
  box.setBackColor(QColor(60, 70, 80));
  box.cls();
  // OR with the mask, then AND with the image. Where the mask is black, OR keeps the background
  // and AND with white keeps it again. Where the mask is white, OR gives white and AND leaves the
  // image's own pixel.
  box.blendOr(mask);
  box.blendAnd(image);
  // The top-right pixel is outside the logo and keeps the background. At least a third of the box
  // must do the same.
  EXPECT_EQ(box.image().pixel(mask.width() - 1, 0), qRgb(60, 70, 80));
  EXPECT_GT(countOf(box.image(), qRgb(60, 70, 80)), image.width() * image.height() / 3);
  box.image().scaled(image.size() * 4).save(outputPath("builtin_logo_x4.png"));
}
