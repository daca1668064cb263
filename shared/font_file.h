#pragma once
// The font record the balloon text is drawn with, the four built-in ones, and the font file
// "myfont.txt" (written by the font tool, read by the viewer).
#include <QString>
#include <QStringList>
#include <cstdint>

namespace mdlFont {

inline constexpr char16_t kFontFileName[] = u"myfont.txt";
inline constexpr char16_t kFontFileHeader[] = u"P-L FontFile";

struct FontRecord {
  QString FontName;
  QString NarrowFontName;
  int16_t Size = 9;
  int16_t NarrowSize = 9;
  int16_t Width = 6;
  int16_t Height = 7;
  int16_t Left = -1;
  int16_t Top = 1;
  int16_t NarrowLeft = 0;
  int16_t NarrowTop = 2;
  bool Narrow2Wide = false;
  QString HeaderFontName;

  bool operator==(const FontRecord&) const = default;
};

// The built-in record of a FontSizeID (0 to 3); any other value gives that of 0.
FontRecord BuiltInFont(int16_t fontSizeId);

// The default record overlaid with the file's values. A missing file gives the default record;
// a file that exists but cannot be read gives it too, with *ok set to false.
FontRecord ReadFontFile(const QString& path, bool* ok = nullptr);

// Replaces the file with the record, in the order the font tool has always written it.
bool WriteFontFile(const QString& path, const FontRecord& font);
// The same, followed by an empty line, the lines the reader did not know (each as it was) and
// one more empty line, as the font tool keeps them.
bool WriteFontFile(const QString& path, const FontRecord& font, const QStringList& unrecognisedLines);

}  // namespace mdlFont
