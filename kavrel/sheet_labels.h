#pragma once
// The picture viewer's sheet: every cell labelled with the surface numbers that reach it, and
// the window geometry that follows the sheet's size.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace mdlSheetLabels {

inline constexpr int kLastSurface = 8192;
inline constexpr int kScrollStep = 32;
inline constexpr int kMaxViewHeight = 384;

struct SheetLabel {
  int x = 0;
  int y = 0;
  QString text;
  bool operator==(const SheetLabel&) const = default;
};
// Labels of ghost `ghost` on a sheet of the given size, in drawing order.
std::vector<SheetLabel> SheetLabels(int ghost, int width, int height);
// Outlined labels: white at the eight neighbours, then black.
void DrawSheetLabels(QImage& data, const std::vector<SheetLabel>& labels);

struct ViewerLayout {
  QSize view;
  int scrollMax = 0;
  bool scrollEnabled = false;
  QSize inner;
  QRect scrollBar;
};
ViewerLayout LayoutFor(QSize data);

// The scroll value while dragging from (startValue, startY) to y.
int DragValue(int startValue, int startY, int y, int min, int max);

}  // namespace mdlSheetLabels
