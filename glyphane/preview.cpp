/*
 * Lays out and draws the font preview: LayoutPreview places each character of the sample,
 * GlyphFont builds the full- and half-width fonts, and DrawPreview clears the picture, draws the
 * optional grid and prints every glyph.
 */
#include "preview.h"

#include "platform/codepage.h"
#include "shared/fonts.h"
#include "shared/picture_box.h"

namespace mdlPreview {

QVector<PreviewGlyph> LayoutPreview(const QString& s, const mdlFont::FontRecord& f) {
  QVector<PreviewGlyph> glyphs;
  int c = 0;
  int r = 0;
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    // The break skips both characters and moves to column 0 two Height rows lower; a "\n" ending
    // the sample is printed as text.
    if (s[i] == u'\\' && i + 2 < n && s[i + 1] == u'n') {
      c = 0;
      r += 2;
      i += 2;
    }
    const qsizetype len = (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) ? 2 : 1;
    PreviewGlyph g;
    g.text = s.mid(i, len);
    const int bytes = platform::cp932Width(s[i].unicode());
    g.narrow = bytes == 1;
    // Narrow means one byte in code page 932; with Narrow2Wide a narrow character takes two
    // columns, e.g. at c = 0: x = NarrowLeft + 5, and the next glyph starts at column 2.
    if (g.narrow) {
      g.x = f.Width * c + f.NarrowLeft + kMarginX;
      g.y = f.Height * r + f.NarrowTop;
      if (f.Narrow2Wide) c += 1;
    } else {
      g.x = f.Width * c + f.Left + kMarginX;
      g.y = f.Height * r + f.Top;
    }
    c += bytes;
    glyphs << g;
    i += len - 1;
  }
  return glyphs;
}

QFont GlyphFont(const QString& name, int points, const QFont& base) {
  QFont font = base;
  if (!name.isEmpty()) font.setFamily(name);
  font.setPixelSize(pointsToPixels(points));
  return font;
}

void DrawPreview(PictureBox& pic, const QString& sample, const mdlFont::FontRecord& f, bool grid) {
  pic.cls();
  const int w = pic.scaleWidth();
  const int h = pic.scaleHeight();
  if (grid) {
    // A zero step would never reach the edge; the sliders keep it at 3 or more anyway.
    const int rowStep = std::max(1, 2 * int(f.Height));
    const int colStep = std::max(1, 2 * int(f.Width));
    // A text line spans two rows, so grid lines fall every 2 * Height pixels, each paired with a
    // mid-grey line one pixel above or left.
    for (int y = 0; y <= h; y += rowStep) {
      pic.line(0, y, w, y, kLightGrid);
      pic.line(0, y - 1, w, y - 1, kMidGrid);
    }
    for (int x = kMarginX; x <= w; x += colStep) {
      pic.line(x, 0, x, h, kLightGrid);
      pic.line(x - 1, 0, x - 1, h, kMidGrid);
    }
  }
  const QFont base = pic.font();
  const QFont wide = GlyphFont(f.FontName, f.Size, base);
  const QFont narrow = GlyphFont(f.NarrowFontName, f.NarrowSize, base);
  for (const PreviewGlyph& g : LayoutPreview(sample, f)) {
    pic.setDrawFont(g.narrow ? narrow : wide);
    pic.print(g.x, g.y, g.text);
  }
  pic.refresh();
}

}  // namespace mdlPreview
