#pragma once
// The sample text laid out on the viewer's character grid: columns of `Width` pixels (two for
// a full-width character), lines of two `Height` rows, each glyph moved by its offsets.
#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>

#include "shared/font_file.h"

class PictureBox;

namespace mdlPreview {

inline constexpr QColor kLightGrid{240, 240, 240};
inline constexpr QColor kMidGrid{200, 200, 200};
// The grid's first column starts this far from the left edge.
inline constexpr int kMarginX = 5;

struct PreviewGlyph {
  QString text;  // one character (a surrogate pair stays together)
  int x = 0;
  int y = 0;
  bool narrow = false;
};
// Where each character of the sample goes; the two characters "\" and "n" break the line
// when something follows them.
QVector<PreviewGlyph> LayoutPreview(const QString& sample, const mdlFont::FontRecord& font);

// The font a glyph is drawn with: the named one (or `base` when the name is empty) at the
// point size, as the viewer sizes its balloon text.
QFont GlyphFont(const QString& name, int points, const QFont& base);

// Clears the picture, draws the grid when asked, then the sample.
void DrawPreview(PictureBox& pic, const QString& sample, const mdlFont::FontRecord& font, bool grid);

}  // namespace mdlPreview
