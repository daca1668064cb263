#pragma once
// The strict reading of a ghost definition: the same item syntax as the viewer's loader, but
// every problem becomes a report line with a severity, and the sprite sheet is measured
// (size, sprite count, how many sprites the surfaces use). Plain data in, plain data out, so
// that a window, a command line or another program can show the same report.
#include "shared/ghost_def.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace mdlChecker {

enum Severity : int { kError = 0, kWarning = 1, kNote = 2, kAdvice = 3 };

// " [エラー]:" and its kin; an empty text for a value outside 0..3.
QString SeverityLabel(int severity);

struct ReportLine {
  int Severity = kError;
  QString Message;  // may itself hold a CR LF (the two-line size warnings)
  // The label followed by the message, without the line end.
  QString text() const { return SeverityLabel(Severity) + Message; }
};

struct Report {
  std::vector<ReportLine> Lines;
  void add(int severity, const QString& message) { Lines.push_back({severity, message}); }
  bool isEmpty() const { return Lines.empty(); }
  // Every line followed by CR LF, as the report window shows it.
  QString Text() const;
  // The most serious severity found (the lowest number); -1 when the report is empty.
  int Worst() const;
  int count(int severity) const;
};

// The ghost under test: the viewer's record of the definition plus what only the checker keeps.
struct GhostUnderTest : mdlGhost::GhostRecord {
  QString GhostName;
  // The definition's own surface map, in file order.
  std::vector<mdlGhost::SurfaceRow> Surfaces;
};

struct CheckResult {
  bool Loaded = false;
  GhostUnderTest Ghost;
  Report DefinitionReport;
};

// Reads and checks one definition. Not loaded when the file is missing, cannot be read or a
// fatal finding was made; the report says why.
CheckResult CheckDefinition(const QString& path);

// Surfaces 0..kMaxSurface are the ones a sheet is measured and labelled for.
constexpr int kMaxSurface = 8192;
// The sprite of surface `n`: the last row that names it; -1 hidden, -2 undefined (no fallback).
int ResolveCheckedSurface(const GhostUnderTest& ghost, int n);
// The same for every surface 0..kMaxSurface at once (index = surface number).
std::vector<int> SpriteTable(const GhostUnderTest& ghost);

// The size of a sheet that cannot be loaded: an empty grid of 10 x 6 cells.
inline constexpr QSize kEmptyGridSize{480, 384};

struct SheetMeasure {
  Report PictureReport;
  int Columns = 1;
  int Rows = 1;
  int Sprites = 1;
  int UsedSprites = 0;
  int UsageRate = 0;  // whole percent
  int SurfaceRows = 0;
  // Per sprite 0..kMaxSurface: the highest surface that resolves to it, -2 when none does.
  std::vector<int16_t> SurfaceOfSprite;
  // Per sprite of the sheet: how many surfaces resolve to it.
  std::vector<int> UseCount;
  // The information line; `rightClickSupport` when a running ghost has the tested sakura name.
  QString InfoLine(bool rightClickSupport) const;
};

// Measures a sheet of `sheetSize` pixels whose file is `fileBytes` long; a negative length
// skips the file size findings (a sheet that could not be loaded is measured as the empty grid).
SheetMeasure MeasureSpriteSheet(const GhostUnderTest& ghost, QSize sheetSize, qint64 fileBytes);

// Loads the ghost's surface file into `picture` and measures it. A file that is named but
// cannot be decoded is reported as a wrong surface file and measured as the empty grid;
// `loaded` says whether the picture is usable.
SheetMeasure MeasureSurfaceFile(const GhostUnderTest& ghost, QImage& picture, bool& loaded);

// Whether a running mascot program announces a ghost with this sakura name (reads the FMO).
bool RunningGhostHasSakura(const QString& sakuraName);

}  // namespace mdlChecker
