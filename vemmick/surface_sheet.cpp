/*
 * Builds the labelled sprite sheet: the ghost's surface picture, or an empty grid when it does not
 * load, cut into 48×64 cells. Each cell is labelled with the surfaces that use it, stacked in
 * black on white, and with its own sprite number in green at the lower right. LayOut sizes the
 * view and its scroll range. FrameAt and SpriteAt map a mouse point back to a cell, with
 * kScrollStep times the scroll value as their shared pixel offset. DragScrollValue turns drag
 * distance into scroll steps, and SurfaceTest sends an SSTP script showing the surface of the
 * clicked sprite.
 */
#include "surface_sheet.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "shared/fonts.h"
#include "shared/sstp_client.h"
#include "shared/text.h"

namespace mdlSurfaceSheet {
namespace {

constexpr int kCellW = 48;
constexpr int kCellH = 64;

// Floors instead of truncating, so -1 / 48 gives -1 rather than 0 and points left of or above the
// sheet fall in cell -1.
int floorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }

// Thousands of labels are drawn per sheet, each nine times over for its outline; each character
// is rendered once with its outline and then only copied.
class LabelPainter {
 public:
  LabelPainter(const QFont& font, QColor colour, QColor outline) : font_(font), colour_(colour), outline_(outline), fm_(font) {}

  // Every outline is laid before any text, so a neighbour's one-pixel outline never covers text
  // that is already drawn.
  void draw(QPainter& p, int x, int y, const QString& s) {
    int at = x;
    for (const QChar c : s) {
      const Glyph& g = glyph(c);
      // The cached images carry a one-pixel margin, so they are placed one pixel up and left.
      p.drawImage(at - 1, y - 1, g.outline);
      at += g.advance;
    }
    at = x;
    for (const QChar c : s) {
      const Glyph& g = glyph(c);
      p.drawImage(at - 1, y - 1, g.text);
      at += g.advance;
    }
  }

 private:
  struct Glyph {
    QImage outline;
    QImage text;
    int advance = 0;
  };
  // Each character is rendered on first use and then served from the hash.
  const Glyph& glyph(QChar c) {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return *it;
    Glyph g;
    g.advance = fm_.horizontalAdvance(c);
    // The width is the advance plus 4 and the height gains 2, leaving room for the outline one
    // pixel beyond the glyph on each side.
    const QSize size(g.advance + 2 + 2, fm_.height() + 2);
    g.outline = QImage(size, QImage::Format_ARGB32_Premultiplied);
    g.outline.fill(Qt::transparent);
    // The text image starts as the same blank transparent image; painting on it detaches it from
    // the outline image.
    g.text = g.outline;
    const QString s(c);
    {
      QPainter q(&g.outline);
      q.setFont(font_);
      q.setPen(outline_);
      // Draws the eight neighbouring offsets, skipping the centre, to form the outline around the
      // baseline at ascent + 1.
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (dx || dy) q.drawText(1 + dx, 1 + dy + fm_.ascent(), s);
    }
    {
      QPainter q(&g.text);
      q.setFont(font_);
      q.setPen(colour_);
      q.drawText(1, 1 + fm_.ascent(), s);
    }
    return *glyphs_.insert(c, g);
  }

  QFont font_;
  QColor colour_;
  QColor outline_;
  QFontMetrics fm_;
  QHash<QChar, Glyph> glyphs_;
};

// Drawn when the picture does not load, at mdlChecker::kEmptyGridSize; each cell has lighter top
// and left edges and darker bottom and right edges.
QImage emptyGrid() {
  QImage grid(mdlChecker::kEmptyGridSize, QImage::Format_RGB32);
  grid.fill(Qt::white);
  QPainter p(&grid);
  for (int y = 0; y < grid.height(); y += kCellH)
    for (int x = 0; x < grid.width(); x += kCellW) {
      p.setPen(QColor(0, 128, 255));
      p.drawLine(x, y, x, y + kCellH - 1);
      p.drawLine(x, y, x + kCellW - 1, y);
      p.setPen(QColor(0, 0, 255));
      p.drawLine(x + kCellW - 1, y, x + kCellW - 1, y + kCellH - 1);
      p.drawLine(x, y + kCellH - 1, x + kCellW - 1, y + kCellH - 1);
    }
  return grid;
}

}  // namespace

QFont LabelFont() {
  QFont f(QString::fromUtf16(kGothicFont));
  f.setPixelSize(11);
  // Without antialiasing every glyph pixel is either drawn or not, which keeps the outline sharp.
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

// Each dimension gains 4 pixels of border. Taller sheets are capped at kViewMaxHeight and scroll,
// and integer division drops any excess smaller than one step.
void LayOut(SheetView& view) {
  const QSize sheet = view.Sheet.size();
  view.ViewWidth = sheet.width() + 4;
  if (sheet.height() > kViewMaxHeight) {
    view.ViewHeight = kViewMaxHeight + 4;
    view.ScrollEnabled = true;
    view.ScrollMax = (sheet.height() - kViewMaxHeight) / kScrollStep;
  } else {
    view.ViewHeight = sheet.height() + 4;
    view.ScrollEnabled = false;
    view.ScrollMax = 0;
  }
}

SheetView DrawSurfaceSheet(const mdlChecker::GhostUnderTest& ghost, const QFont& font) {
  SheetView view;
  QImage picture;
  view.Measure = mdlChecker::MeasureSurfaceFile(ghost, picture, view.PictureLoaded);
  // Converted to RGB32 so the painter can draw labels on it whatever the source format.
  view.Sheet = view.PictureLoaded ? picture.convertToFormat(QImage::Format_RGB32) : emptyGrid();
  LayOut(view);

  // At least 1, so a picture narrower than 48 pixels does not divide by zero.
  const int perRow = std::max(1, view.Sheet.width() / kCellW);
  const mdlChecker::SheetMeasure& m = view.Measure;
  QPainter p(&view.Sheet);
  LabelPainter surfaces(font, Qt::black, Qt::white);
  // Counts the labels already placed in each sprite, so each further label sits 12 pixels lower:
  // the first at cell top + 4, the second at + 16.
  std::vector<int> stacked(m.Sprites, 0);
  const std::vector<int> table = mdlChecker::SpriteTable(ghost);
  for (int s = 0; s <= mdlChecker::kMaxSurface; ++s) {
    const int sprite = table[s];
    // Table entries outside 0 to Sprites − 1 get no label.
    if (sprite < 0 || sprite >= m.Sprites) continue;
    const int n = ++stacked[sprite];
    surfaces.draw(p, (sprite % perRow) * kCellW, (sprite / perRow) * kCellH - 8 + 12 * n, text::plainNumber(s));
  }
  LabelPainter sprites(font, QColor(128, 255, 128), Qt::black);
  for (int k = 0; k < m.Sprites; ++k) {
    // Right-aligned in four characters, so sprite 7 reads "   7", starting 24 pixels into the cell
    // and 50 down.
    const QString label = (QStringLiteral("    ") + text::plainNumber(k)).right(4);
    sprites.draw(p, (k % perRow) * kCellW + 24, (k / perRow) * kCellH + 50, label);
  }
  return view;
}

// The frame sits 2 pixels outside the cell on each side: with x = 100 the column is 2, giving
// vertical lines at 94 and 145.
FrameLines FrameAt(int x, int y, int scrollValue, QSize sheet) {
  const int c = floorDiv(x, kCellW);
  const int r = floorDiv(kScrollStep * scrollValue + y, kCellH);
  FrameLines f;
  f.line[0] = QLine(kCellW * c - 2, 0, kCellW * c - 2, sheet.height());
  f.line[1] = QLine(kCellW * c + 49, 0, kCellW * c + 49, sheet.height());
  f.line[2] = QLine(0, kCellH * r - 2, sheet.width(), kCellH * r - 2);
  f.line[3] = QLine(0, kCellH * r + 65, sheet.width(), kCellH * r + 65);
  return f;
}

// Each 8 pixels dragged upward add one step: value 3 remembered at y 100, now at y 84, gives 5.
// The maximum is raised to the minimum when it is lower, which keeps clamp's bounds in order.
int DragScrollValue(int rememberedValue, int rememberedY, int y, int minimum, int maximum) {
  return std::clamp(rememberedValue + floorDiv(rememberedY - y, 8), minimum, std::max(minimum, maximum));
}

// Row-major with sheetWidth / 48 cells per row: width 480, x 100, y 70 at scroll 0 gives row 1,
// column 2, sprite 12.
int SpriteAt(int x, int y, int scrollValue, int sheetWidth) {
  const int c = floorDiv(x, kCellW);
  const int r = floorDiv(kScrollStep * scrollValue + y, kCellH);
  return (sheetWidth / kCellW) * r + c;
}

// -2 selects the undefined-surface script; any other value is shown both as \s[n] and in
// full-width digits.
QString SurfaceTestScript(int surface) {
  if (surface == -2) return QStringLiteral("\\u\\s[10]\\h\\s[0]\\w2\\サーフィス未定義。\\w8\\w8\\e");
  return QStringLiteral("\\u\\s[-1]\\h\\s[-1]\\w2\\s[") + QString::number(surface) + QStringLiteral("]サーフィス") +
         text::fullWidthDigits(surface) + QStringLiteral("♪\\w8\\w8\\e");
}

bool SurfaceTest(int sprite, const std::vector<int16_t>& surfaceOfSprite, const QString& ghostPair) {
  // The index is bounded by kMaxSurface, not by the sprite count; nothing is sent unless the
  // entries are read first.
  if (sprite < 0 || sprite > mdlChecker::kMaxSurface) return false;
  if (!mdlSstpClient::ReadFMOEntries()) return false;
  // Sprites past the end of the mapping get -2, the undefined script.
  const int surface = static_cast<size_t>(sprite) < surfaceOfSprite.size() ? surfaceOfSprite[sprite] : -2;
  QString script = SurfaceTestScript(surface);
  return mdlSstpClient::SendScriptRequest(script, ghostPair, kSurfaceTestSender, ghostPair);
}

}  // namespace mdlSurfaceSheet
