/*
 * Keeps the process-wide ghost table: records, plus shared surface, sequence and alias rows that
 * each record points into through 1-based RowRanges. Entry 0 is a built-in fallback, and an option
 * adds a built-in ghost as entry 1. LoadGhostDefinition appends one record read from a "PLG3" or
 * legacy file, then checks it. ResolveSurface maps a surface number through aliases and surface
 * rows to a sprite and queues a sequence, which NextSequenceSprite steps through per side.
 */
#include "ghost_def.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "shared/datapath.h"
#include "shared/definition_keys.h"
#include "shared/items.h"
#include "shared/text.h"
#include "shared/textfile.h"

namespace mdlGhost {
namespace {

constexpr size_t kTableStep = 20;
constexpr size_t kSurfaceStep = 100;
constexpr size_t kRowStep = 50;
// One item can name 65536 surfaces; these keep a hostile file from taking all memory.
constexpr int64_t kMaxSurfaceRowsPerGhost = 1 << 20;
// 16,777,216 rows across all ghosts, against 1,048,576 for one ghost.
constexpr int64_t kMaxSurfaceRows = 1 << 24;

// Cleared records carry kUnknownDate when the option asks; a PLG3 read that sets no date then gets
// kNoDate.
const QString kUnknownDate = QStringLiteral("----/--/--");
const QString kNoDate = QStringLiteral("0000/00/00");

// A sequence waiting on one side: its steps, split at '>' when read, and how many have been taken.
struct Pending {
  QString steps;
  int counter = 0;
};

using GhostKey = std::pair<QString, QString>;

// Keys (GhostId, Sakura2Name) of entries 1..covered, kept while a list loads so that the
// duplicate check stays linear; any other change to the table drops it.
struct DuplicateIndex {
  QSet<GhostKey> keys;
  int covered = 0;
  bool valid = false;
};

// runningCounter is the last sprite given to a surface row, which "+" items continue from; each
// ghost's first surface row restarts it at -1.
struct State {
  GhostTableOptions options;
  std::vector<GhostRecord> table;  // entries 0..count
  std::vector<SurfaceRow> surfaces;
  std::vector<SequenceRow> sequences;
  std::vector<AliasRow> aliases;
  Pending pending[3];
  int runningCounter = -1;
  QString missingReport;
  QString missingLines;
  std::function<double()> random;
  DuplicateIndex duplicates;
};

State& st();

// Grows in whole steps, but by at least half again, so that big tables are not copied over
// and over.
template <class V>
void makeRoom(V& v, size_t step, size_t more = 1) {
  // With step 100: a full vector of capacity 100 grows to 200, one of capacity 1000 to 1500, and a
  // need of 1234 above capacity 1000 also gives 1500.
  const size_t need = v.size() + more;
  if (need <= v.capacity()) return;
  size_t want = std::max(need, v.capacity() + std::max(step, v.capacity() / 2));
  want = (want + step - 1) / step * step;
  v.reserve(want);
}

double defaultRandom() {
  static std::mt19937 gen{std::random_device{}()};
  static std::uniform_real_distribution<double> dist(0.0, 1.0);
  return dist(gen);
}

double randomValue() {
  State& s = st();
  double r = s.random ? s.random() : defaultRandom();
  // A value from an injected source below 0 becomes 0; one of 1 or more passes and RandomPosition
  // clamps it.
  if (!(r >= 0.0)) r = 0.0;  // also NaN
  return r;
}

GhostRecord clearedRecord() {
  GhostRecord r;
  if (st().options.markUnknownDates) r.UpdateDate = kUnknownDate;
  return r;
}

// Entry 0 is always there, so count is the number of loaded entries; validEntry accepts 0,
// listedEntry does not, so the setters, RemoveGhost and SwapGhosts leave the fallback alone.
int count() { return static_cast<int>(st().table.size()) - 1; }
bool validEntry(int index) { return index >= 0 && index <= count(); }
bool listedEntry(int index) { return index >= 1 && index <= count(); }

// Rows are numbered from 1 (the size after the push), so first == 0 means no rows; a range is only
// its ends, so a record's rows must be appended with no other record's rows between them.
void extend(RowRange& range, size_t rowNumber) {
  const auto row = static_cast<int32_t>(rowNumber);
  if (range.first == 0) range.first = row;
  range.last = row;
}

void addSurfaceRow(GhostRecord& g, int16_t surface, int16_t sprite) {
  State& s = st();
  makeRoom(s.surfaces, kSurfaceStep);
  s.surfaces.push_back({surface, sprite});
  extend(g.SurfaceRange, s.surfaces.size());
}

int32_t rowsIn(const RowRange& r) { return r.first == 0 ? 0 : r.last - r.first + 1; }

double nearest(QStringView s) { return text::roundHalfEven(text::leadingNumber(s)); }

std::optional<int16_t> number16(QStringView s) { return text::toInt16(text::leadingNumber(s)); }

// Adds the rows of one surface item; false when the ghost would outgrow the table (the read
// fails). Items whose numbers do not fit the table's 16-bit fields are left out.
bool addSurfaceItem(GhostRecord& g, const QString& raw) {
  State& s = st();
  const std::optional<definitionKeys::SurfaceItem> item = definitionKeys::readSurfaceItem(raw, definitionKeys::kViewerRules);
  if (!item) return true;
  if (g.SurfaceRange.first == 0) s.runningCounter = -1;
  // An item whose "+" sprites would pass 16 bits is left out and the read goes on.
  if (!item->fitsAfter(s.runningCounter)) return true;
  const int rows = item->rows();
  // Both limits are checked in 64 bits before any row is added, so an item that fails adds nothing
  // and fails the read.
  if (rowsIn(g.SurfaceRange) + int64_t{rows} > kMaxSurfaceRowsPerGhost ||
      static_cast<int64_t>(s.surfaces.size()) + rows > kMaxSurfaceRows)
    return false;

  makeRoom(s.surfaces, kSurfaceStep, rows);
  for (int n = item->from; n <= item->to; ++n) {
    const int16_t sprite = item->spriteOf(n, s.runningCounter);
    addSurfaceRow(g, static_cast<int16_t>(n), sprite);
    // Every row, whatever its kind, moves the count, so a later "N-M:+" continues after the last
    // sprite written.
    s.runningCounter = sprite;
  }
  return true;
}

// The key is the trimmed text before the first '=', with "sakura." made "0." and "unyu." or
// "kero." made "1.", so "sakura.5" matches the "0.5" ResolveSurface builds; the value is kept as
// written.
void addAliasItem(GhostRecord& g, const QString& value) {
  State& s = st();
  const QString item = definitionKeys::stripBrackets(value);
  const qsizetype eq = item.indexOf(QLatin1Char('='));
  if (eq < 0) return;
  QString key = text::trimBlanks(QStringView(item).left(eq));
  if (key.startsWith(QLatin1String("sakura.")))
    key.replace(0, 7, QStringLiteral("0."));
  else if (key.startsWith(QLatin1String("unyu.")) || key.startsWith(QLatin1String("kero.")))
    key.replace(0, 5, QStringLiteral("1."));
  makeRoom(s.aliases, kRowStep);
  s.aliases.push_back({key, item.mid(eq + 1)});
  extend(g.AliasRange, s.aliases.size());
}

void addSequenceItem(GhostRecord& g, const QString& value) {
  State& s = st();
  const QString item = definitionKeys::stripBrackets(value);
  const qsizetype eq = item.indexOf(QLatin1Char('='));
  if (eq < 0) return;
  // A leading number that does not fit 16 bits drops the item.
  const auto sprite = number16(QStringView(item).left(eq));
  if (!sprite) return;
  makeRoom(s.sequences, kRowStep);
  s.sequences.push_back({*sprite, item.mid(eq + 1)});
  extend(g.SequenceRange, s.sequences.size());
}

// The keys the table leaves to the viewer: the rows of its shared tables.
void applyKey(GhostRecord& g, const definitionKeys::KeyItem& item, bool& rowsOk) {
  // readKey fills text, date and letter fields itself under the viewer's rules; only the Own keys
  // that add rows are handled here.
  const definitionKeys::KeyRead read = definitionKeys::readKey(item, g, definitionKeys::kViewerRules);
  if (!read.key) return;
  switch (read.key->own) {
    case definitionKeys::OwnKey::Surface: rowsOk = addSurfaceItem(g, item.value) && rowsOk; break;
    case definitionKeys::OwnKey::Alias: addAliasItem(g, item.value); break;
    case definitionKeys::OwnKey::Sequential: addSequenceItem(g, item.value); break;
    case definitionKeys::OwnKey::GhostName:  // the viewer keeps no ghost name
    case definitionKeys::OwnKey::None: break;
  }
}

void checkDuplicate(int index) {
  State& s = st();
  GhostRecord& g = s.table[index];
  DuplicateIndex& d = s.duplicates;
  // The set is rebuilt from entries 1 to index-1 unless it holds exactly those; loading entries in
  // turn only extends it. Only the later of two equal (GhostId, Sakura2Name) pairs is flagged.
  if (!d.valid || d.covered != index - 1) {
    d.keys.clear();
    for (int i = 1; i < index; ++i) d.keys.insert({s.table[i].GhostId, s.table[i].Sakura2Name});
    d.covered = index - 1;
    d.valid = true;
  }
  GhostKey key{g.GhostId, g.Sakura2Name};
  if (d.keys.contains(key)) g.ErrorFlags |= flag::kDuplicate;
  d.keys.insert(std::move(key));
  d.covered = index;
}

void checkSurfaceFile(GhostRecord& g, const QString& folder) {
  // Cleared first so it stays empty on every error; under 5 characters there is no room for a name
  // and a 4-character extension.
  const QString written = g.SurfaceFilePath;
  g.SurfaceFilePath.clear();
  if (written.size() < 5) {
    g.ErrorFlags |= flag::kNoSurfaceFile;
    return;
  }
  const QString joined = text::joinDataPath(folder, written);
  const QString ext = joined.right(4).toUpper();
  if (ext != QLatin1String(".BMP") && ext != QLatin1String(".GIF") && ext != QLatin1String(".JPG") &&
      ext != QLatin1String(".PNG")) {
    g.ErrorFlags |= flag::kWrongSurfaceFile;
    return;
  }
  const QString found = text::findFile(joined);
  if (found.isEmpty())
    g.ErrorFlags |= flag::kNoSurfaceFile;
  else
    g.SurfaceFilePath = found;
}

bool isWord(const QString& item, QLatin1String word) { return text::trimBlanks(item) == word; }

// The current format; the new index or 0.
int readCurrent(const QString& content, const QString& path) {
  State& s = st();
  // The record is appended before reading; when this returns 0 the caller shrinks the table back.
  const int index = AddGhost();
  if (index == 0) return 0;
  GhostRecord& g = s.table[index];
  g = clearedRecord();
  g.ErrorFlags = 0;
  bool rowsOk = true;

  text::ItemReader reader(content);
  while (rowsOk) {
    const std::optional<QString> next = reader.next();
    if (!next) break;
    const QString& item = *next;
    if (item.startsWith(QLatin1String("PLG3"))) continue;
    if (item.startsWith(QLatin1Char('/'))) {
      if (isWord(item, QLatin1String("/EOF"))) break;
      continue;
    }
    if (!item.contains(QLatin1Char('='))) {
      rowsOk = addSurfaceItem(g, item);
      continue;
    }
    if (const std::optional<definitionKeys::KeyItem> key = definitionKeys::splitKeyItem(item)) applyKey(g, *key, rowsOk);
  }
  // Both names are required.
  if (!rowsOk || g.SakuraName.isEmpty() || g.UnyuName.isEmpty()) return 0;

  g.GhostId = g.SakuraName + QLatin1Char(',') + g.UnyuName;
  if (text::trimBlanks(g.UserName).isEmpty() || g.UserName == QLatin1String("%username")) g.UserName.clear();
  checkDuplicate(index);
  checkSurfaceFile(g, text::folderOf(path));
  // Side -1 skips aliases, sequences and the fallback surfaces, so -2 means no row for surface 10
  // or for surface 0.
  if (ResolveSurface(index, -1, 10) == -2 || ResolveSurface(index, -1, 0) == -2) g.ErrorFlags |= flag::kNoBaseSurface;
  g.DefinitionPath = path;
  return index;
}

// The old format without keys; the new index or 0.
int readLegacy(const QString& content, const QString& path) {
  State& s = st();
  text::ItemReader reader(content);
  int index = 0;
  bool skipping = false;
  bool rowsOk = true;
  while (rowsOk) {
    const std::optional<QString> next = reader.next();
    if (!next) break;
    const QString& item = *next;
    // "GHOST" must be followed by four items: two names, a type and the surface file; a second
    // "GHOST" flags the first record and ends the read with it kept.
    if (isWord(item, QLatin1String("GHOST"))) {
      skipping = false;
      if (index != 0) {
        s.table[index].ErrorFlags |= flag::kBadFormat;
        break;
      }
      index = AddGhost();
      if (index == 0) return 0;
      GhostRecord& g = s.table[index];
      g = clearedRecord();
      QString fields[4];
      for (QString& f : fields) {
        std::optional<QString> v = reader.next();
        if (!v) return 0;  // a record cut short is a failed read
        f = *v;
      }
      g.SakuraName = text::trimBlanks(fields[0]);
      g.UnyuName = text::trimBlanks(fields[1]);
      g.SurfaceFilePath = text::trimBlanks(fields[3]);
      g.UserName = QStringLiteral("ユーザーさん");
      // "BASIC" maps surfaces 0 to 11 onto the same sprites; addSurfaceItem restarts the count
      // only for a ghost without rows, so it is reset here for later "+" items.
      if (fields[2].contains(QLatin1String("BASIC"), Qt::CaseInsensitive)) {
        for (int16_t n = 0; n <= 11; ++n) addSurfaceRow(g, n, n);
        s.runningCounter = -1;
      }
      continue;
    }
    // Items until the next "GHOST" are skipped, as are those before the first.
    if (isWord(item, QLatin1String("#GHOST"))) {
      skipping = true;
      continue;
    }
    if (skipping || index == 0) continue;
    rowsOk = addSurfaceItem(s.table[index], item);
  }
  if (index == 0 || !rowsOk) return 0;
  GhostRecord& g = s.table[index];
  g.GhostId = g.SakuraName + QLatin1Char(',') + g.UnyuName;
  checkDuplicate(index);
  checkSurfaceFile(g, text::folderOf(path));
  g.DefinitionPath = path;
  return index;
}

void dropIndex() { st().duplicates.valid = false; }

void addFixedSurfaces(GhostRecord& g, std::initializer_list<std::pair<int16_t, int16_t>> rows) {
  for (const auto& [surface, sprite] : rows) addSurfaceRow(g, surface, sprite);
}

// Records and all row tables are emptied; the fallback maps surfaces 0 to 8, 10 and 11 to equal
// sprites, the optional own ghost 0 to 11 and 65 to sprite 12.
void resetTable(State& s) {
  s.table.clear();
  s.surfaces.clear();
  s.sequences.clear();
  s.aliases.clear();
  s.missingReport.clear();
  s.missingLines.clear();
  s.duplicates = DuplicateIndex{};

  GhostRecord fallback = clearedRecord();
  fallback.SakuraName = QStringLiteral("さくら");
  fallback.UnyuName = QStringLiteral("うにゅう");
  fallback.Sakura2Name = QStringLiteral("春菜");
  fallback.GhostId = QStringLiteral("さくら,うにゅう");
  fallback.Enabled = true;
  fallback.SupportLevel = 1;
  fallback.SakuraAction = 2;
  addFixedSurfaces(fallback, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {10, 10}, {11, 11}});
  makeRoom(s.table, kTableStep);
  s.table.push_back(std::move(fallback));

  if (!s.options.builtInGhost) return;
  GhostRecord own = clearedRecord();
  own.SakuraName = QStringLiteral("ＰＬたん");
  own.UnyuName = QStringLiteral("うにゅうモドキ");
  own.Sakura2Name = QStringLiteral("voru");
  own.GhostId = QStringLiteral("ＰＬたん,うにゅうモドキ");
  own.Enabled = true;
  own.SupportLevel = 2;
  own.SakuraAction = 1;
  own.FormatLevel = 3;
  for (int16_t n = 0; n <= 11; ++n) addSurfaceRow(own, n, n);
  addSurfaceRow(own, 65, 12);
  s.table.push_back(std::move(own));
}

// Built on first use with the options of that moment; options set later reach the built-in entries
// only through ResetGhostTable.
State& st() {
  static State s;
  static bool ready = false;
  if (!ready) {
    ready = true;
    resetTable(s);
  }
  return s;
}

}  // namespace

void SetGhostTableOptions(const GhostTableOptions& options) { st().options = options; }
GhostTableOptions GetGhostTableOptions() { return st().options; }

int32_t SurfaceRowCount() { return static_cast<int32_t>(st().surfaces.size()); }
int32_t SequenceRowCount() { return static_cast<int32_t>(st().sequences.size()); }
int32_t AliasRowCount() { return static_cast<int32_t>(st().aliases.size()); }

SurfaceRow SurfaceMapRow(int32_t row) {
  const auto& v = st().surfaces;
  return (row >= 1 && static_cast<size_t>(row) <= v.size()) ? v[row - 1] : SurfaceRow{};
}
SequenceRow SequenceTableRow(int32_t row) {
  const auto& v = st().sequences;
  return (row >= 1 && static_cast<size_t>(row) <= v.size()) ? v[row - 1] : SequenceRow{};
}
AliasRow AliasTableRow(int32_t row) {
  const auto& v = st().aliases;
  return (row >= 1 && static_cast<size_t>(row) <= v.size()) ? v[row - 1] : AliasRow{};
}

void ResetGhostTable() { resetTable(st()); }

int16_t AddGhost() {
  State& s = st();
  // Indexes are int16_t: 32,767 entries at most, and 0 reports a full table.
  if (count() >= std::numeric_limits<int16_t>::max()) return 0;
  makeRoom(s.table, kTableStep);
  s.table.push_back(clearedRecord());
  return static_cast<int16_t>(count());
}

bool RemoveGhost(int index) {
  State& s = st();
  if (!listedEntry(index)) return false;
  // Later entries move down one place in order; their rows stay where they are.
  for (int i = index; i < count(); ++i) std::swap(s.table[i], s.table[i + 1]);
  s.table.pop_back();
  dropIndex();
  return true;
}

bool SwapGhosts(int i, int j) {
  State& s = st();
  if (!listedEntry(i) || !listedEntry(j)) return false;
  std::swap(s.table[i], s.table[j]);
  return true;
}

GhostRecord GetGhost(int index) { return validEntry(index) ? st().table[index] : clearedRecord(); }

int16_t GhostCount() { return static_cast<int16_t>(count()); }

void SetGhostEnabled(int index, bool value) {
  if (listedEntry(index)) st().table[index].Enabled = value;
}

void SetGhostPublish(int index, bool value) {
  if (listedEntry(index)) st().table[index].PublishInFMO = value;
}

void SetGhostListName(int index, const QString& name) {
  if (listedEntry(index)) st().table[index].ListName = name;
}

void SetGhostErrorFlags(int index, int16_t flags) {
  if (listedEntry(index)) st().table[index].ErrorFlags = flags;
}

int16_t LoadGhostDefinition(const QString& path, QString* error) {
  State& s = st();
  if (error) error->clear();
  const QString found = text::findFile(path);
  if (found.isEmpty()) return 0;
  const std::optional<QString> content = text::readTextFile(found);
  if (!content) {
    if (error && s.options.reportReadErrors)
      *error = QStringLiteral("ゴースト定義ファイルを読み込めません。\n") + found;
    return 0;
  }
  // The first line chooses: "PLG3+" gives level 4, "PLG3" level 3, anything else the legacy reader
  // and level 2.
  const QString first = text::ItemReader(*content).readLine().value_or(QString());

  const int before = count();
  int index = 0;
  if (first.startsWith(QLatin1String("PLG3"))) {
    index = readCurrent(*content, found);
    if (index != 0) {
      GhostRecord& g = s.table[index];
      g.FormatLevel = first.startsWith(QLatin1String("PLG3+")) ? 4 : 3;
      if (s.options.markUnknownDates && g.UpdateDate == kUnknownDate) g.UpdateDate = kNoDate;
    }
  } else {
    index = readLegacy(*content, found);
    if (index != 0) s.table[index].FormatLevel = 2;
  }
  if (index == 0) {
    // Removes the record a failed read appended, and drops the duplicate set if it already took
    // that record in.
    s.table.resize(before + 1);
    if (s.duplicates.covered > before) dropIndex();
  }
  return static_cast<int16_t>(index);
}

int ResolveSurface(int ghost, int side, int n) {
  State& s = st();
  const bool onSide = side == 0 || side == 1;
  // Cleared on every call, even one ending in -1 or -2.
  if (onSide) ClearSequence(side);
  if (n < 0) return -1;
  const GhostRecord* g = validEntry(ghost) ? &s.table[ghost] : nullptr;
  if (!g) return -2;

  int64_t wanted = n;
  // The last matching alias row ("side.n", e.g. "0.5") wins and one of its '|' choices is drawn:
  // for "3|7" and a random 0.6, RandomPosition(2) gives floor(1.2) = 1, so surface 7 is looked up.
  if (onSide && g->AliasRange.first != 0) {
    const QString key = QString::number(side) + QLatin1Char('.') + QString::number(n);
    const AliasRow* match = nullptr;
    for (int32_t r = g->AliasRange.first; r <= g->AliasRange.last; ++r)
      if (s.aliases[r - 1].Key == key) match = &s.aliases[r - 1];
    if (match) {
      const QStringList choices = match->Choices.split(QLatin1Char('|'));
      const double v = nearest(choices[RandomPosition(static_cast<int>(choices.size()))]);
      // A choice outside every surface number simply finds no row.
      wanted = std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int64_t>(v) : std::numeric_limits<int64_t>::min();
    }
  }

  int result = -2;
  if (g->SurfaceRange.first != 0)
    for (int32_t r = g->SurfaceRange.first; r <= g->SurfaceRange.last; ++r)
      if (s.surfaces[r - 1].Surface == wanted) result = s.surfaces[r - 1].Sprite;

  if (result == -2) {
    // Side 0 falls back to surface 0, side 1 to 10, looked up with side -1 so no alias or sequence
    // applies.
    if (side == 0) return ResolveSurface(ghost, -1, 0);
    if (side == 1) return ResolveSurface(ghost, -1, 10);
    return -2;
  }

  if (onSide && g->SequenceRange.first != 0) {
    const SequenceRow* match = nullptr;
    for (int32_t r = g->SequenceRange.first; r <= g->SequenceRange.last; ++r)
      if (s.sequences[r - 1].Sprite == result) match = &s.sequences[r - 1];
    if (match) s.pending[side] = Pending{match->Steps, 0};
  }
  return result;
}

void ClearSequence(int side) {
  if (side >= 0 && side <= 2) st().pending[side] = Pending{};
}

SequenceStep NextSequenceSprite(int side) {
  if (side != 0 && side != 1) return {};
  Pending& p = st().pending[side];
  if (p.steps.isEmpty()) return {};
  const QStringList steps = p.steps.split(QLatin1Char('>'));
  // "3>4>*" gives 3, 4, then "*" restarts at the first step: 3, 4, 3 and on; without "*" the call
  // after the last step clears the sequence and returns nothing.
  ++p.counter;
  if (p.counter - 1 >= steps.size()) {
    ClearSequence(side);
    return {};
  }
  QString step = steps[p.counter - 1];
  if (text::trimBlanks(step) == QLatin1String("*")) {
    p.counter = 1;
    step = steps[0];
  }
  // An empty step, as in "3>>4", returns nothing but keeps the sequence going.
  if (step.isEmpty()) return {};
  const double v = nearest(step);
  // A value below -1 ends the sequence; -1 itself is returned.
  if (v < -1) {
    ClearSequence(side);
    return {};
  }
  const int sprite = v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(v);
  return {true, sprite};
}

QString GhostErrorReport(int index) {
  State& s = st();
  // The entry's name in brackets, then one line per error bit in fixed order; disabled or
  // error-free entries give nothing.
  auto block = [&](int i) {
    const GhostRecord& g = s.table[i];
    if (!g.Enabled || g.ErrorFlags == 0) return QString();
    static const std::pair<int16_t, QString> lines[] = {
        {flag::kBadFormat, QStringLiteral("・不正な書式あり")},
        {flag::kWrongSurfaceFile, QStringLiteral("・不正なサーフィスファイル")},
        {flag::kNoBaseSurface, QStringLiteral("・\\\\s[0]または\\\\s[10]が存在せず")},
        {flag::kNoSurfaceFile, QStringLiteral("・サーフィスファイルなし")},
        {flag::kDuplicate, QStringLiteral("・重複注意")},
    };
    QString out = QLatin1Char('[') + g.SakuraName + QLatin1String("]\r\n");
    for (const auto& [bit, line] : lines)
      if (g.ErrorFlags & bit) out += line + QLatin1String("\r\n");
    return out;
  };
  if (index >= 0) return validEntry(index) ? block(index) : QString();
  // With a negative index: the missing report, then the blocks of every entry from 0 on.
  QString out = s.missingReport;
  for (int i = 0; i <= count(); ++i) out += block(i);
  return out;
}

void SetRandomSource(std::function<double()> source) { st().random = std::move(source); }

QString MissingReport() { return st().missingReport; }
QString MissingLines() { return st().missingLines; }
void SetMissing(const QString& report, const QString& lines) {
  st().missingReport = report;
  st().missingLines = lines;
}

int RandomPosition(int n) {
  if (n <= 0) return 0;
  // n = 3 and a value of 1.0 give 3, clamped to 2; n of 0 or less gives 0.
  double p = std::floor(randomValue() * n);
  if (!(p >= 0)) return 0;
  return p >= n ? n - 1 : static_cast<int>(p);
}

}  // namespace mdlGhost
