/*
 * Works out and draws the surface-number labels placed on a ghost's sprite sheet, and the viewer
 * geometry that follows from the sheet's size. SheetLabels maps each surface number to the cell it
 * resolves to and stacks labels that share a cell. DrawSheetLabels paints those labels with a
 * white outline. LayoutFor and DragValue size the view and drive its scrolling.
 */
#include "sheet_labels.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "shared/fonts.h"
#include "shared/ghost_def.h"
#include "shared/sprite_sheet.h"
#include "shared/text.h"

namespace mdlSheetLabels {

std::vector<SheetLabel> SheetLabels(int ghost, int width, int height) {
  // Both counts are at least 1, so a sheet smaller than one cell still has a cell 0.
  const int cols = std::max(1, width / spriteSheet::kCellWidth);
  const int rows = std::max(1, height / spriteSheet::kCellHeight);
  const int64_t cells = static_cast<int64_t>(cols) * rows;
  std::vector<int> counters(static_cast<size_t>(cells), 0);
  std::vector<SheetLabel> out;
  for (int n = 0; n <= kLastSurface; ++n) {
    const int s = mdlGhost::ResolveSurface(ghost, -1, n);
    if (s < 0 || s >= cells) continue;
    // The per-cell counter stacks labels 12 pixels apart, the first one 4 pixels below the cell's
    // top, so the second surface landing in a cell sits at top + 16. Labels come in surface order,
    // so the lowest number is always topmost.
    const int c = ++counters[static_cast<size_t>(s)];
    out.push_back(SheetLabel{(s % cols) * spriteSheet::kCellWidth, (s / cols) * spriteSheet::kCellHeight - 8 + 12 * c,
                             text::plainNumber(n)});
  }
  return out;
}

void DrawSheetLabels(QImage& data, const std::vector<SheetLabel>& labels) {
  if (labels.empty() || data.isNull()) return;
  QFont font(QString::fromUtf16(kGothicFont));
  font.setPixelSize(12);
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  const int ascent = metrics.ascent();
  QPainter p(&data);
  p.setFont(font);
  p.setPen(Qt::black);
  for (const SheetLabel& l : labels) {
    // The white text is drawn once and stamped at the eight neighbours, which costs far less
    // than shaping the same text eight more times.
    QImage white(metrics.horizontalAdvance(l.text) + 2, metrics.height(), QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::transparent);
    {
      QPainter w(&white);
      w.setFont(font);
      w.setPen(Qt::white);
      w.drawText(0, ascent, l.text);
    }
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx != 0 || dy != 0) p.drawImage(l.x + dx, l.y + dy, white);
    // The black text goes last, over the white stamps, so it ends up ringed one pixel wide; l.y is
    // the text's top, and adding ascent moves it to the baseline.
    p.drawText(l.x, l.y + ascent, l.text);
  }
}

ViewerLayout LayoutFor(QSize data) {
  ViewerLayout l;
  const int viewWidth = data.width() + 4;
  // A sheet taller than 384 pixels gets a fixed view of 388 (a 2-pixel border on each side) and a
  // scroll range in 32-pixel steps, truncated: a 1000-pixel sheet gives (1000 - 384) / 32 = 19.
  if (data.height() > kMaxViewHeight) {
    l.view = QSize(viewWidth, kMaxViewHeight + 4);
    l.scrollMax = (data.height() - kMaxViewHeight) / kScrollStep;
    l.scrollEnabled = true;
  } else {
    l.view = QSize(viewWidth, data.height() + 4);
  }
  // The extra 16 pixels on the right hold the scroll bar, which is inset 2 pixels at top and
  // bottom.
  l.inner = QSize(l.view.width() + 16, l.view.height());
  l.scrollBar = QRect(l.inner.width() - 16, 2, 16, l.inner.height() - 4);
  return l;
}

int DragValue(int startValue, int startY, int y, int min, int max) {
  // Every 8 pixels dragged upward add one step, and floor makes any downward move count at once:
  // from a startY of 100, a y of 83 gives +2 and a y of 101 gives -1.
  const int step = static_cast<int>(std::floor((startY - y) / 8.0));
  return std::clamp(startValue + step, min, max);
}

}  // namespace mdlSheetLabels
