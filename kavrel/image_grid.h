#pragma once
// The image list's grid: one chosen surface of every ghost, ten to a row, drawn once into a
// back picture that the window only copies from while scrolling.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace mdlImgList {

inline constexpr int kColumns = 10;
inline constexpr int kPitchX = 50;
inline constexpr int kPitchY = 66;
inline constexpr int kBackWidth = 504;
inline constexpr int kViewWidth = 504;
inline constexpr int kViewHeight = 424;
inline constexpr int kVisibleRows = 6;
// The default view: sprite 0 of every sheet.
inline constexpr int16_t kDefaultChoice = -2;
inline const QColor kSubstituteOutline(63, 63, 63);

QPoint CellOrigin(int position);
int BackHeightFor(int position);
// Column and row of the view under a point; points left of or above the first cell give -1.
struct ViewCell {
  int c = -1;
  int r = -1;
  bool operator==(const ViewCell&) const = default;
};
ViewCell ViewCellAt(int x, int y);
int GhostAt(int scroll, int c, int r);
QRect HoverFrame(int c, int r);
QRect UpperZoneFrame();
QRect LowerZoneFrame();
int ScrollMax(int total);
// The scroll value after a click in row `r` (the zones above and below the cells).
int ScrollAfterClick(int value, int min, int max, int r);

struct CellChoice {
  int sprite = 0;
  bool substitute = false;
};
CellChoice ChooseSprite(int ghost, int choice);

// Draws ghost `index` at its place, growing the picture as the grid grows.
void DrawCell(QImage& back, int index, int choice);
// The whole grid; `progress` (i, total) after each ghost, for the caption and pending events.
QImage BuildGrid(int choice, const std::function<void(int, int)>& progress = {});

// "--" then " 0" ... " 9", "10" ... "30".
QStringList SurfaceItems();
// The typed choice: trimmed, rounded half to even; nothing when it is no 16-bit number.
std::optional<int16_t> ReadSurfaceChoice(const QString& text);
QString Caption(int choice);
QString LoadingCaption(int i, int total);

struct HoverTexts {
  QString tip;
  QString names;
  QString maker;
  QString defPath;
  QString sufPath;
};
HoverTexts HoverOf(int ghost, const QString& programFolder);

QString GridImagePath(const QString& programFolder, int choice);
// A picture as a Windows bitmap, written whole; `error` says why it failed.
bool SaveBitmap(const QImage& picture, const QString& path, QString* error);

}  // namespace mdlImgList
