#pragma once
// What the font tool edits: the font record of "myfont.txt", the lines of the file it does
// not know (kept as they were), and the eight slider values with their ranges.
#include <QString>
#include <QStringList>
#include <array>

#include "shared/font_file.h"

namespace mdlPLfont {

using mdlFont::FontRecord;

// The tool's own defaults: the built-in metrics with the window's and the controls' fonts.
FontRecord DefaultFont();

inline constexpr char16_t kDefaultPreviewText[] = u"■□■\\nテスト\\nABC abc 12345";

struct FontFileContent {
  FontRecord font;
  QStringList unrecognisedLines;
  bool readable = true;  // false: the file exists but could not be read
};
// "myfont.txt" as the tool reads it: defaults first, values clamped to the sliders' ranges,
// every line it does not know kept in order.
FontFileContent ReadFontFile(const QString& path);
// The file written whole, in the order the viewer expects, the unknown lines after it.
bool WriteFontFile(const QString& path, const FontRecord& font, const QStringList& unrecognisedLines);

// The message shown after writing into `folder`.
QString WrittenMessage(const QString& folder);
// What stands beside a font list whose font is not installed here.
inline constexpr char16_t kNotInstalled[] = u"未インストールのフォントです";

// The eight sliders in their order: size, width, height, left, top, narrow_size, narrow_left,
// narrow_top.
inline constexpr int kSliderCount = 8;
enum Slider { kSize, kWidth, kHeight, kLeft, kTop, kNarrowSize, kNarrowLeft, kNarrowTop };
struct SliderRange {
  int min;
  int max;
};
SliderRange Range(int slider);
using SliderValues = std::array<int, kSliderCount>;
SliderValues SliderValuesOf(const FontRecord& font);
// What a value label shows (width and height as the full-width cell, twice the column).
QString LabelText(const FontRecord& font, int slider);
// Every field takes its slider's value; moving the size slider with "change all" ticked
// derives the other values from the size.
FontRecord ApplySliders(FontRecord font, const SliderValues& values, int moved, bool changeAll);
// Values beyond a slider's ends are held at them.
FontRecord ClampToSliders(FontRecord font);

}  // namespace mdlPLfont

namespace mdlPLfont {

// Every font the lists offer: the Windows names whose stand-ins are installed first, then the
// installed families.
QStringList InstalledFontNames();
// A font "can be set" when it or its stand-in is installed.
bool FontCanBeSet(const QString& name);

}  // namespace mdlPLfont
