/*
 * Reads and edits the font tool's record. ReadFontFile starts from DefaultFont and overwrites
 * fields from "key=value" lines, and the slider helpers reach the eight int16_t metrics by index
 * through field() and kRanges. Every slider value that enters a record goes through clamped(), so
 * a record read from the file or built by ApplySliders stays inside kRanges. InstalledFontNames
 * and FontCanBeSet feed the font lists and the not-installed notes from fontAvailable and
 * QFontDatabase.
 */
#include "font_settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "shared/fonts.h"
#include "shared/items.h"
#include "shared/text.h"
#include "shared/textfile.h"

namespace mdlPLfont {
namespace {

// Minimum and maximum for each slider, in Slider order; for example kLeft, index 3, runs from -16
// to 16.
constexpr SliderRange kRanges[kSliderCount] = {{8, 36}, {3, 30}, {3, 30}, {-16, 16}, {-16, 16}, {8, 36}, {-16, 16}, {-16, 16}};

// Index 7 and any index outside 0..6 land on NarrowTop, so callers must keep slider within
// 0..kSliderCount-1 to reach the field they mean.
int16_t* field(FontRecord& f, int slider) {
  switch (slider) {
    case kSize: return &f.Size;
    case kWidth: return &f.Width;
    case kHeight: return &f.Height;
    case kLeft: return &f.Left;
    case kTop: return &f.Top;
    case kNarrowSize: return &f.NarrowSize;
    case kNarrowLeft: return &f.NarrowLeft;
    default: return &f.NarrowTop;
  }
}

// Rounds first, then clamps: 40.2 for kSize rounds to 40 and is held at 36, and -17.4 for kLeft
// becomes -16. kRanges is indexed unchecked, so slider must be 0..7.
int16_t clamped(double v, int slider) {
  const SliderRange r = kRanges[slider];
  v = text::roundHalfEven(v);
  return static_cast<int16_t>(std::clamp(v, double(r.min), double(r.max)));
}

// The match is exact and case-sensitive; an empty or unknown key gives -1, and the line ends up
// among the unrecognised ones.
int sliderOfKey(const QString& key) {
  static const QString kKeys[kSliderCount] = {QStringLiteral("size"),        QStringLiteral("width"),
                                              QStringLiteral("height"),      QStringLiteral("left"),
                                              QStringLiteral("top"),         QStringLiteral("narrow_size"),
                                              QStringLiteral("narrow_left"), QStringLiteral("narrow_top")};
  for (int i = 0; i < kSliderCount; ++i)
    if (key == kKeys[i]) return i;
  return -1;
}

}  // namespace

FontRecord DefaultFont() {
  FontRecord f = mdlFont::BuiltInFont(0);
  f.FontName = QString::fromUtf16(kGothicFont);
  f.NarrowFontName = QString::fromUtf16(kGothicFont);
  f.HeaderFontName = QString::fromUtf16(kPGothicFont);
  return f;
}

FontFileContent ReadFontFile(const QString& path) {
  FontFileContent c;
  c.font = DefaultFont();
  // A missing file is not an error: the result is the defaults, with readable left true.
  if (!QFileInfo::exists(path)) return c;
  const std::optional<QString> content = text::readTextFile(path);
  if (!content) {
    c.readable = false;
    return c;
  }
  for (const QString& raw : text::splitLines(*content)) {
    // The header is compared before trimming, so only a header line with no blanks around it is
    // skipped.
    if (raw.isEmpty() || raw == QString::fromUtf16(mdlFont::kFontFileHeader)) continue;
    const QString line = text::trimBlanks(raw);
    // Keys are what stands before the first "=" exactly: "size = 10" is no size line.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line without "=" has an empty key, matches no branch below and is kept whole.
    const QString key = eq < 0 ? QString() : line.left(eq);
    QString value = eq < 0 ? line : line.mid(eq + 1);
    // One leading and one trailing quote are removed independently of each other, so a value
    // quoted on one side only loses that quote.
    if (value.startsWith(QLatin1Char('"'))) value.remove(0, 1);
    if (value.endsWith(QLatin1Char('"'))) value.chop(1);

    if (key == QLatin1String("fontname")) {
      c.font.FontName = text::trimBlanks(value);
    } else if (key == QLatin1String("narrow_fontname")) {
      c.font.NarrowFontName = text::trimBlanks(value);
    } else if (key == QLatin1String("header_fontname")) {
      c.font.HeaderFontName = text::trimBlanks(value);
    } else if (key == QLatin1String("narrow_2wide")) {
      c.font.Narrow2Wide = text::readBool(value);
    } else if (const int slider = sliderOfKey(key); slider >= 0) {
      *field(c.font, slider) = clamped(text::leadingNumber(value), slider);
    } else {
      // The raw, untrimmed line is kept, so a write gives it back as it was. A repeated known key
      // is not kept: the later value wins.
      c.unrecognisedLines << raw;
    }
  }
  return c;
}

bool WriteFontFile(const QString& path, const FontRecord& font, const QStringList& unrecognisedLines) {
  return mdlFont::WriteFontFile(path, font, unrecognisedLines);
}

QString WrittenMessage(const QString& folder) {
  return QStringLiteral("myfont.txtを次のフォルダに書き出しました。\n") + QDir::toNativeSeparators(folder) +
         QStringLiteral(
      "\n"
      "PLのデザインを[プリセット]-[オリジナル]にし、\n"
      "[フォント]-[オリジナルフォント]を設定してください。\n"
      "\n"
      "PLが起動中であればPLのフォント設定を再設定してください。");
}

// An out-of-range index takes the range at the nearer end, unlike field(), which sends it to
// NarrowTop.
SliderRange Range(int slider) { return kRanges[std::clamp(slider, 0, kSliderCount - 1)]; }

SliderValues SliderValuesOf(const FontRecord& font) {
  FontRecord f = font;
  SliderValues v{};
  for (int i = 0; i < kSliderCount; ++i) v[i] = *field(f, i);
  return v;
}

QString LabelText(const FontRecord& font, int slider) {
  FontRecord f = font;
  int v = *field(f, slider);
  // For example, a Width of 7 shows as 14.
  if (slider == kWidth || slider == kHeight) v *= 2;
  return QString::number(v);
}

FontRecord ApplySliders(FontRecord f, const SliderValues& values, int moved, bool changeAll) {
  for (int i = 0; i < kSliderCount; ++i) *field(f, i) = clamped(values[i], i);
  // With Size 12, Width is 13/2+1 = 7 and Height 6+2 = 8. Over the size range 8..36 the derived
  // width stays within 5..19 and the height within 6..20, both inside 3..30.
  if (moved == kSize && changeAll) {
    f.NarrowSize = f.Size;
    f.Width = static_cast<int16_t>((f.Size + 1) / 2 + 1);
    f.Height = static_cast<int16_t>((f.Size + 1) / 2 + 2);
    f.Left = 0;
    f.Top = 1;
    f.NarrowLeft = 0;
    f.NarrowTop = 2;
  }
  return f;
}

FontRecord ClampToSliders(FontRecord f) {
  for (int i = 0; i < kSliderCount; ++i) *field(f, i) = clamped(*field(f, i), i);
  return f;
}

}  // namespace mdlPLfont

#include <QFontDatabase>

namespace mdlPLfont {

QStringList InstalledFontNames() {
  QStringList names;
  // The Windows names come first, in this order, and only when fontAvailable accepts them;
  // families already listed are not added a second time.
  for (const char16_t* windowsName : {kGothicFont, kPGothicFont, kMinchoFont}) {
    const QString n = QString::fromUtf16(windowsName);
    if (fontAvailable(n)) names << n;
  }
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  for (const QString& f : families)
    if (!names.contains(f)) names << f;
  return names;
}

bool FontCanBeSet(const QString& name) { return fontAvailable(name); }

}  // namespace mdlPLfont
