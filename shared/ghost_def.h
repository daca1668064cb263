#pragma once
// Ghost definition files, the ghost table they are loaded into, and the run-time rules that
// turn a surface number into a sprite of the ghost's sheet.
#include <QString>
#include <cstdint>
#include <functional>

namespace mdlGhost {

// What the programs' tables differ in; the defaults are the viewer's.
struct GhostTableOptions {
  // Entry 1 is the viewer's built-in ghost (entry 0, the fallback, is always there).
  bool builtInGhost = true;
  // A new record's "UpdateDate" starts as the unknown-date mark.
  bool markUnknownDates = false;
  // A definition that exists but cannot be read says so through LoadGhostDefinition's `error`.
  bool reportReadErrors = false;
  bool operator==(const GhostTableOptions&) const = default;
};
// Takes effect with the next ResetGhostTable.
void SetGhostTableOptions(const GhostTableOptions& options);
GhostTableOptions GetGhostTableOptions();

// First and last row of a ghost's stretch in one of the shared tables; 0 = none.
struct RowRange {
  int32_t first = 0;
  int32_t last = 0;
  bool operator==(const RowRange&) const = default;
};

namespace flag {
constexpr int16_t kDuplicate = 1;
constexpr int16_t kNoSurfaceFile = 2;
constexpr int16_t kNoBaseSurface = 4;
constexpr int16_t kWrongSurfaceFile = 8;
constexpr int16_t kBadFormat = 16;
}  // namespace flag

struct GhostRecord {
  bool Enabled = false;
  QString GhostId;
  QString SakuraName;
  QString Sakura2Name;
  QString UnyuName;
  bool PublishInFMO = false;
  QString Url;
  QString HpName;
  QString Craftman;
  QString Inform;
  QString UserName;
  QString UpdateDate;
  QString ListName;
  int16_t SupportLevel = 0;
  int16_t SakuraAction = 0;
  QString DefinitionPath;
  QString SurfaceFilePath;
  RowRange SurfaceRange;
  RowRange SequenceRange;
  RowRange AliasRange;
  int16_t ErrorFlags = 0;
  int16_t FormatLevel = 0;
};

// Rows of the shared tables, numbered from 1.
struct SurfaceRow {
  int16_t Surface = 0;
  int16_t Sprite = 0;
};
struct SequenceRow {
  int16_t Sprite = 0;
  QString Steps;
};
struct AliasRow {
  QString Key;
  QString Choices;
};
int32_t SurfaceRowCount();
int32_t SequenceRowCount();
int32_t AliasRowCount();
// A row outside 1..count reads as an empty row.
SurfaceRow SurfaceMapRow(int32_t row);
SequenceRow SequenceTableRow(int32_t row);
AliasRow AliasTableRow(int32_t row);

void ResetGhostTable();
// 0 when the table cannot take another entry.
int16_t AddGhost();
bool RemoveGhost(int index);
bool SwapGhosts(int i, int j);
GhostRecord GetGhost(int index);
int16_t GhostCount();
void SetGhostEnabled(int index, bool value);
void SetGhostPublish(int index, bool value);
void SetGhostListName(int index, const QString& name);
void SetGhostErrorFlags(int index, int16_t flags);

// The new entry's index, 0 when the file is missing or cannot be read as a ghost. A file that
// exists but cannot be read fills `error` with reportReadErrors.
int16_t LoadGhostDefinition(const QString& path, QString* error = nullptr);

// Sprite index for surface `n` on `side` (-1 none, 0 sakura, 1 unyu); -1 hidden, -2 undefined.
int ResolveSurface(int ghost, int side, int n);

void ClearSequence(int side);
struct SequenceStep {
  bool stepped = false;
  int sprite = 0;
};
SequenceStep NextSequenceSprite(int side);

QString GhostErrorReport(int index);

// Values in [0, 1); nullptr restores the default generator.
void SetRandomSource(std::function<double()> source);
// A uniform choice among n (integer part of random x n), from the source above.
int RandomPosition(int n);

// What the ghost list reader could not load; emptied with the table.
QString MissingReport();
QString MissingLines();
void SetMissing(const QString& report, const QString& lines);

}  // namespace mdlGhost
