/*
 * Keeps one process-wide module that turns each side's requested surface number into a sprite,
 * caches the surface sheets it loads, and paints either side's picture box. ShowSurface resolves
 * the number and then calls DrawSurface. When a ghost is registered, the ghost table resolves it;
 * otherwise the built-in ghost does, after name-based substitution. DrawSurface crops the sprite's
 * cell from the sheet in slot SurfaceSlot, scales it, and adds the corner marks and the number
 * label. The cache starts from the surface buffer setting on first use, keeps the built-in sheet
 * in slot 0, and reuses the other slots in turn once all are filled.
 */
#include "surface.h"

#include <QFont>
#include <QRandomGenerator>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "pelorin/playback/builtin_art.h"
#include "pelorin/state/settings.h"
#include "shared/fonts.h"
#include "shared/ghost_def.h"
#include "shared/picture_box.h"
#include "shared/picture_file.h"
#include "shared/outlined_text.h"
#include "shared/sprite_sheet.h"

namespace mdlSurface {

namespace {

using spriteSheet::kCellHeight;
using spriteSheet::kCellWidth;
using spriteSheet::kUnyuTop;
// Slots 1..5 exist as soon as the cache starts, whatever size the setting asks for; slot 0 comes
// on top of these.
constexpr int kInitialSlots = 5;

// Slot 0 holds the built-in sheet and never takes a loaded one; slots 1..size take loaded files.
// `last` is the slot most recently found or loaded. `highest` is the highest slot handed out so
// far, so only slots 1..highest are searched by path.
struct Cache {
  bool ready = false;
  int size = kInitialSlots;
  std::vector<QImage> pictures;  // index = slot
  // Path of the file each slot holds; an empty path marks a slot that no lookup matches, though
  // its picture may remain.
  std::vector<QString> paths;
  int last = 0;
  int highest = 0;
};

// Everything the module keeps, in the one instance mod() returns; pics holds the picture box
// attached to each side, which the module does not own.
struct Module {
  SurfaceState state;
  Cache cache;
  PictureBox* pics[2] = {nullptr, nullptr};
  // Empty means the global Qt generator supplies the sand storm's values.
  std::function<double()> random;
};

// A function-local static, so the module is built on its first use.
Module& mod() {
  static Module m;
  return m;
}

double uniform01() {
  Module& m = mod();
  return m.random ? m.random() : QRandomGenerator::global()->generateDouble();
}

// Maps the setting to a slot count: 0 gives 1, 2 gives 10, 3 gives 30, and any other value, 1
// included, gives 5.
int cacheSizeFor(int16_t surfaceBufferId) {
  switch (surfaceBufferId) {
    case 0: return 1;
    case 2: return 10;
    case 3: return 30;
    default: return 5;
  }
}

// Every cache accessor goes through here, so the first access starts the cache from the current
// SurfaceBufferID setting.
Cache& cache() {
  if (!mod().cache.ready) InitSurfaceCache(mdlSettings::GetSettings().SurfaceBufferID);
  return mod().cache;
}

bool validSide(int side) { return side == 0 || side == 1; }


QFont surfaceFont() {
  registerFontSubstitutions();
  QFont f(QString::fromUtf16(kGothicFont));
  f.setPixelSize(9);
  // Crisp glyphs: the marks are a few pixels across and sit on any picture.
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

// One rule of the surface-number substitution: the names it applies to, and the surface
// numbers it maps (kAny: every number; a later pair of the same rule overrides an earlier one).
constexpr int kAny = INT_MIN;
// names lists the ghost names, exact chooses how a name is matched (see ruleApplies), and map
// holds from-to pairs of surface numbers.
struct SubstitutionRule {
  const char16_t* names;  // written with "\" before, between and after the names
  bool exact;
  std::vector<std::pair<int, int>> map;
};

// SubstituteSurface applies these in order, and a later matching rule overrides the result of an
// earlier one, so the order of entries matters.
const std::vector<SubstitutionRule>& substitutionRules() {
  static const std::vector<SubstitutionRule> rules = {
      {u"\\まゆら\\姶良\\黒姉\\夜姫\\陽子\\フッサール\\あると\\", false, {{8, 9}}},
      {u"\\姶良\\", false, {{9, 8}}},
      {u"\\ヒルデ￥奎子\\夜姫\\由加\\", false, {{9, 9}}},
      {u"\\さくら\\偽補完さくら\\あると\\黒姉\\ゼロ\\", false, {{9, 7}}},
      {u"\\うにゅう\\どどめうにゅう\\完膚無きまでにうにゅう\\八頭身君主\\", false, {{kAny, 10}, {1, 11}, {11, 11}}},
      {u"\\54\\完膚無きまでにうにゅう\\カレーパンの歌\\フランチェスカ\\リンダ\\メー\\何とかしてください\\", false, {{10, -1}}},
      {u"\\偽補完さくら\\さくら\\", true, {{12, 10}, {20, 0}, {24, 7}}},
      {u"\\せりこXP\\せりこ\\", true, {{11, -2}, {20, 0}, {22, 5}, {65, 5}}},
      {u"\\双葉\\",
       true,
       {{7, 24}, {8, 9}, {11, -2}, {20, 5}, {30, 9}, {40, 24}, {50, 2}, {60, 9}, {70, 3}, {75, 1}, {80, 4}}},
      {u"\\なる\\", true, {{8, -2}}},
      {u"\\黒ねここ\\ねここ\\", true, {{10, 10}, {14, 10}, {15, 10}, {16, 10}, {11, 11}, {12, 11}, {13, 11}, {17, 11}}},
      {u"\\あると\\", true, {{7, 7}}},
      {u"\\毒子\\", true, {{1, 5}, {5, 0}, {9, 1}}},
      {u"\\空\\", true, {{6, 2}, {9, 2}}},
  };
  return rules;
}

// The exact form splits the list at each backslash and compares whole entries; the other form
// looks for the name wrapped in backslashes inside the list.
bool ruleApplies(const SubstitutionRule& rule, const QString& name) {
  const QString list = QString::fromUtf16(rule.names);
  if (rule.exact) return list.split(u'\\', Qt::SkipEmptyParts).contains(name);
  return list.contains(u'\\' + name + u'\\');
}

}  // namespace

SurfaceState& State() { return mod().state; }

// Out-of-range sides are ignored; a box being attached gets surfaceFont() as its draw font.
void Attach(int side, PictureBox* pic) {
  if (!validSide(side)) return;
  mod().pics[side] = pic;
  if (pic) pic->setDrawFont(surfaceFont());
}

PictureBox* Attached(int side) { return validSide(side) ? mod().pics[side] : nullptr; }

// On the first call, fills slots 0..5, puts the built-in sheet in slot 0, and resets last and
// highest. Every call then sets the size and empties the slots above it while the vectors keep
// their length. Going from 30 to 5, for example, empties slots 6..30 and clamps highest and last
// to 5.
void InitSurfaceCache(int16_t surfaceBufferId) {
  Cache& c = mod().cache;
  if (!c.ready) {
    c.pictures.assign(kInitialSlots + 1, QImage());
    c.paths.assign(kInitialSlots + 1, QString());
    c.pictures[0] = BuiltInSpriteSheet();
    c.last = 0;
    c.highest = 0;
    c.ready = true;
  }
  c.size = cacheSizeFor(surfaceBufferId);
  // A smaller cache than before gives up the slots above its size.
  for (int k = c.size + 1; k < static_cast<int>(c.pictures.size()); ++k) {
    c.paths[k].clear();
    c.pictures[k] = QImage();
  }
  c.highest = std::min(c.highest, c.size);
  c.last = std::min(c.last, c.size);
}

int CacheSize() { return cache().size; }

const QImage& CachePicture(int slot) {
  static const QImage kNone;
  const Cache& c = cache();
  // Slot 0, the built-in sheet, is readable here, as is any index inside the vectors, even one
  // above the current size.
  if (slot < 0 || slot >= static_cast<int>(c.pictures.size())) return kNone;
  return c.pictures[slot];
}

QString CachePath(int slot) {
  const Cache& c = cache();
  // Slot 0 has no path, so it yields an empty string like an out-of-range slot.
  if (slot < 1 || slot >= static_cast<int>(c.paths.size())) return QString();
  return c.paths[slot];
}

int LoadSurfaceSheet(const QString& path, bool flush) {
  Cache& c = cache();
  // Flushing forgets every path but keeps the pictures; the next request for any file loads it
  // again.
  if (flush) {
    for (size_t k = 1; k < c.paths.size(); ++k) c.paths[k].clear();
    return -1;
  }
  // Rejecting an empty path also keeps it from matching the cleared paths of emptied or flushed
  // slots.
  if (path.isEmpty()) return -1;
  for (int k = 1; k <= c.highest; ++k) {
    if (c.paths[k] == path) {
      // A hit makes this slot the most recent, which moves the replacement point to the slot after
      // it.
      c.last = k;
      return k;
    }
  }

  int slot;
  // Below the size, the next unused slot is taken, and the vectors grow past six entries when the
  // size is 10 or 30. Once the cache is full, slots are reused in a ring starting after the last
  // one: with size 5, last 5 gives slot 1 and last 3 gives slot 4.
  if (c.highest < c.size) {
    slot = c.highest + 1;
    if (slot >= static_cast<int>(c.pictures.size())) {
      c.pictures.resize(slot + 1);
      c.paths.resize(slot + 1);
    }
    c.highest = slot;
  } else {
    slot = c.last % c.size + 1;
  }
  // Set before loading, so a failed load still moves the ring on and leaves highest counting the
  // slot.
  c.last = slot;

  // A PNG that does not decode loads as an empty picture; it is as unreadable as any other.
  if (LoadPictureFile(c.pictures[slot], path) && !c.pictures[slot].isNull()) {
    c.paths[slot] = path;
    return slot;
  }
  // The failed slot keeps no path, so no later lookup returns it.
  c.paths[slot].clear();
  return -1;
}

// Splits a ghost identification at its first comma: "A,B" gives "A" for which 0 and "B" otherwise.
// Without a comma, which 0 gives the text plus a full-width question mark, and any other value
// gives that mark alone. Empty text and "(N/A)" give an empty string.
QString GhostIdPart(const QString& text, int which) {
  if (text.isEmpty() || text == QLatin1String("(N/A)")) return QString();
  const qsizetype comma = text.indexOf(u',');
  if (comma >= 0) return which == 0 ? text.left(comma) : text.mid(comma + 1);
  return which == 0 ? text + u'？' : QStringLiteral(u"？");
}

// Negative n gives -1. Numbers 0..8, 10, 11 and 25 pass through, and any other starts as -2. With
// ChangeDefaultSurface on, each rule matching the name, with GhostIdPart's trailing mark removed,
// rewrites the result for every pair whose from is n or kAny. A -2 left at the end becomes 0 on
// side 0 and 10 on side 1. Thus 9 on side 0 with no matching rule gives 0; under the rule {{kAny,
// 10}, {1, 11}, {11, 11}}, 1 gives 11 and 5 gives 10.
int SubstituteSurface(int n, const QString& name, int side) {
  if (n < 0) return -1;
  QString who = name;
  if (who.endsWith(u'？')) who.chop(1);

  int result = ((n >= 0 && n <= 8) || n == 10 || n == 11 || n == 25) ? n : -2;
  if (mdlSettings::GetSettings().ChangeDefaultSurface) {
    for (const SubstitutionRule& rule : substitutionRules()) {
      if (!ruleApplies(rule, who)) continue;
      for (const auto& [from, to] : rule.map)
        if (from == kAny || from == n) result = to;
    }
  }
  if (result == -2) result = side == 0 ? 0 : 10;
  return result;
}

void ShowSurface(int side) {
  if (!validSide(side)) return;
  SurfaceState& s = State();
  // Ghost 0 means none is registered: the name part of GhostText picks the substitutions, and
  // ghost 1 resolves the result.
  if (s.CurrentGhost != 0) {
    s.SpriteIndex[side] = mdlGhost::ResolveSurface(s.CurrentGhost, side, s.Surface[side]);
  } else {
    // Not registered: the built-in ghost stands in, with the numbers of well-known ghosts
    // mapped onto its surfaces.
    const int n = SubstituteSurface(s.Surface[side], GhostIdPart(s.GhostText, 0), side);
    s.SpriteIndex[side] = mdlGhost::ResolveSurface(1, side, n);
  }
  // A sequence step that moved replaces the resolved sprite; otherwise the resolved one stays.
  if (mdlSettings::GetSettings().UseSequentialSplite) {
    const mdlGhost::SequenceStep step = mdlGhost::NextSequenceSprite(side);
    if (step.stepped) s.SpriteIndex[side] = step.sprite;
  }
  DrawSurface(side);
}

// Paints one side from State(): the sprite or the sand storm first, then the marks, each drawn
// over the earlier ones, then the number label, then one refresh. With no attached box nothing is
// drawn.
void DrawSurface(int side) {
  PictureBox* area = Attached(side);
  if (!area) return;
  const SurfaceState& s = State();
  // Copied once so that every check below sees the same settings.
  const mdlSettings::SettingsRecord settings = mdlSettings::GetSettings();

  area->cls();
  const int sprite = s.SpriteIndex[side];
  // A negative sprite or no loaded sheet draws the sand storm when it is enabled, and otherwise
  // leaves the box cleared.
  if (sprite < 0 || s.SurfaceSlot < 0) {
    if (settings.ShowSandStorm) DrawSandStorm(*area);
  } else {
    const QImage& sheet = CachePicture(s.SurfaceSlot);
    QRect source = spriteSheet::cellOf(sprite, sheet.width());
    const int scale = s.SurfaceScale;
    area->setSmoothStretch(scale != 2);
    // 24 by 32 units times the scale, for example 48 by 64 pixels at scale 2.
    QRect target(0, 0, scale * 24, scale * 32);
    // Side 1 drops the top kUnyuTop rows of its cell and draws into a target 24 units high instead
    // of 32.
    if (side == 1 && !source.isNull()) {
      source.setTop(source.top() + kUnyuTop);
      target.setHeight(scale * 24);
    }
    // Only the cell itself is scaled, so no neighbour bleeds in; what lies beyond the sheet's
    // edge stays empty.
    const QRect clipped = source & sheet.rect();
    if (!clipped.isEmpty() && !target.isEmpty()) {
      // fx and fy map cell pixels to target pixels, and the clipped part is placed where it lies
      // within the cell. For a 48-pixel-wide cell drawn at scale 2, fx is 1. A sheet ending 40
      // pixels into that cell gives from.x 0 and to.x lround(40) - 1 = 39, and the rest of the
      // target stays empty.
      const double fx = double(target.width()) / source.width();
      const double fy = double(target.height()) / source.height();
      const QPoint from(std::lround((clipped.left() - source.left()) * fx), std::lround((clipped.top() - source.top()) * fy));
      const QPoint to(std::lround((clipped.right() + 1 - source.left()) * fx) - 1,
                      std::lround((clipped.bottom() + 1 - source.top()) * fy) - 1);
      area->paintPicture(sheet.copy(clipped), QRect(from, to), QRect(QPoint(0, 0), clipped.size()));
    }
  }

  // No sheet loaded: a red square with a white cross in the top left corner.
  if (s.SurfaceSlot < 0) {
    DrawOutlinedText(*area, 4, 4, QStringLiteral(u"■"), QColor(255, 0, 0), QColor(255, 0, 0));
    DrawOutlinedText(*area, 4, 4, QStringLiteral(u"×"), QColor(255, 255, 255), QColor(255, 100, 100));
  }
  // Ghost not found: a blue question mark near the top right.
  if (s.GhostMissing && settings.ShowMarkUnkownGhost)
    DrawOutlinedText(*area, area->scaleWidth() - 12, 2, QStringLiteral(u"？"), QColor(0, 0, 255), QColor(230, 230, 255));
  // When ResolveSurface gives -2 for this number with side -1, a yellow dot with an exclamation
  // mark goes over the top left.
  if (s.CurrentGhost > 0 && settings.ShowMarkUnkownSurface &&
      mdlGhost::ResolveSurface(s.CurrentGhost, -1, s.Surface[side]) == -2) {
    DrawOutlinedText(*area, 4, 4, QStringLiteral(u"●"), QColor(215, 215, 0), QColor(255, 255, 0));
    DrawOutlinedText(*area, 3, 3, QStringLiteral(u"！"), QColor(0, 0, 0), QColor(255, 255, 0));
  }

  const QString number = QString::number(s.Surface[side]);
  // Side 0's label sits at the left; side 1's is right-aligned at 8 pixels per character, so "12"
  // starts 16 pixels from the right edge.
  const int x = side == 0 ? 2 : area->scaleWidth() - 8 * static_cast<int>(number.size());
  DrawOutlinedText(*area, x, area->scaleHeight() - 10, number, QColor(0, 0, 0),
                   side == 0 ? QColor(255, 239, 239) : QColor(239, 239, 255));
  area->refresh();
}

// Lays a grey ground, then three random grey spans per row. x1 falls in [-0.8, 1.2) widths, x2 in
// [-0.2, 1.8) widths, and the shade is an even value from 100 to 238. With width 100 and every
// draw 0.5, x1 is 20, x2 is 80, and the span covers 20..79 in shade 170.
void DrawSandStorm(PictureBox& area) {
  const int width = area.scaleWidth();
  const int height = area.scaleHeight();
  area.fillBox(0, 0, width - 1, height - 1, QColor(200, 200, 200));
  for (int y = 0; y <= height; ++y) {
    for (int i = 0; i < 3; ++i) {
      const double r1 = uniform01();
      const double r2 = uniform01();
      const double r3 = uniform01();
      const int x1 = static_cast<int>(std::floor((r1 * 20 - 8) * width / 10));
      const int x2 = static_cast<int>(std::floor((r2 * 20 - 2) * width / 10));
      const int g = 2 * static_cast<int>(std::floor(r3 * 70)) + 100;
      // A line leaves out its end point.
      const int from = std::min(x1, x2), to = std::max(x1, x2) - 1;
      if (to >= from && y < height) area.fillBox(from, y, to, y, QColor(g, g, g));
    }
  }
}

void SetRandomSource(std::function<double()> source) { mod().random = std::move(source); }

// The cache goes back to not ready, so the next cache access starts it again from the settings;
// attached boxes are forgotten, not deleted.
void ResetSurfaces() {
  Module& m = mod();
  m.state = SurfaceState{};
  m.cache = Cache{};
  m.pics[0] = m.pics[1] = nullptr;
  m.random = nullptr;
}

}  // namespace mdlSurface
