/*
 * Reads and writes the font file behind a FontRecord. ReadFontFile starts from the default record
 * and overlays each known key's value. When the file names no half-width setting, it copies the
 * full-width settings onto the half-width ones. Both WriteFontFile versions write the lines
 * fontLines builds, in a fixed order.
 */
#include "font_file.h"

#include <QFileInfo>

#include "shared/items.h"
#include "shared/text.h"
#include "shared/textfile.h"

namespace mdlFont {
namespace {

// Header first, then three groups split by blank lines: full-width, half-width, header font; names
// go in double quotes and Narrow2Wide becomes 1 or 0.
QStringList fontLines(const FontRecord& f) {
  auto quoted = [](const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
  return {
      QString::fromUtf16(kFontFileHeader),
      QStringLiteral("fontname=") + quoted(f.FontName),
      QStringLiteral("size=") + QString::number(f.Size),
      QStringLiteral("width=") + QString::number(f.Width),
      QStringLiteral("height=") + QString::number(f.Height),
      QStringLiteral("left=") + QString::number(f.Left),
      QStringLiteral("top=") + QString::number(f.Top),
      QString(),
      QStringLiteral("narrow_fontname=") + quoted(f.NarrowFontName),
      QStringLiteral("narrow_size=") + QString::number(f.NarrowSize),
      QStringLiteral("narrow_left=") + QString::number(f.NarrowLeft),
      QStringLiteral("narrow_top=") + QString::number(f.NarrowTop),
      QStringLiteral("narrow_2wide=") + (f.Narrow2Wide ? QLatin1Char('1') : QLatin1Char('0')),
      QString(),
      QStringLiteral("header_fontname=") + quoted(f.HeaderFontName),
  };
}

}  // namespace

FontRecord BuiltInFont(int16_t fontSizeId) {
  FontRecord f;
  // Ids 1 to 3 change the sizes, width and height only; the offsets keep their defaults, and any
  // other id, 0 included, leaves the record at Size 9.
  switch (fontSizeId) {
    case 1:
      f.Size = f.NarrowSize = 11;
      f.Width = 7;
      f.Height = 8;
      break;
    case 2:
      f.Size = f.NarrowSize = 14;
      f.Width = 9;
      f.Height = 10;
      break;
    case 3:
      f.Size = 18;
      f.NarrowSize = 17;
      f.Width = 11;
      f.Height = 12;
      break;
    default:
      break;
  }
  return f;
}

FontRecord ReadFontFile(const QString& path, bool* ok) {
  if (ok) *ok = true;
  FontRecord f = BuiltInFont(0);
  // A missing file is no error: *ok stays true.
  if (!QFileInfo::exists(path)) return f;
  const std::optional<QString> content = text::readTextFile(path);
  if (!content) {
    if (ok) *ok = false;
    return f;
  }
  bool narrowSeen = false;
  // A number that does not fit 16 bits leaves its line unread (the field keeps its value).
  text::forEachKeyValue(*content, [&](const QString& key, const QString& value) {
    // readInt16 gets the field's current value as its fallback, so a value it cannot read leaves
    // the field as it was.
    auto number = [&](int16_t& field) { field = text::readInt16(value, field); };
    if (key == QLatin1String("fontname")) {
      f.FontName = text::trimBlanks(value);
    } else if (key == QLatin1String("size")) {
      number(f.Size);
    } else if (key == QLatin1String("width")) {
      number(f.Width);
    } else if (key == QLatin1String("height")) {
      number(f.Height);
    } else if (key == QLatin1String("left")) {
      number(f.Left);
    } else if (key == QLatin1String("top")) {
      number(f.Top);
    } else if (key == QLatin1String("header_fontname")) {
      f.HeaderFontName = text::trimBlanks(value);
    } else if (key == QLatin1String("narrow_fontname")) {
      f.NarrowFontName = text::trimBlanks(value);
      // Any half-width key marks them seen, even one whose value could not be read.
      narrowSeen = true;
    } else if (key == QLatin1String("narrow_size")) {
      number(f.NarrowSize);
      narrowSeen = true;
    } else if (key == QLatin1String("narrow_left")) {
      number(f.NarrowLeft);
      narrowSeen = true;
    } else if (key == QLatin1String("narrow_top")) {
      number(f.NarrowTop);
      narrowSeen = true;
    } else if (key == QLatin1String("narrow_2wide")) {
      f.Narrow2Wide = text::readBool(value);
      narrowSeen = true;
    }
  });
  // Files from before the half-width settings existed: half-width follows full-width.
  if (!narrowSeen) {
    // A file with only "size=14", for example, ends with NarrowSize 14, NarrowLeft -1 and
    // NarrowTop 1; NarrowFontName is not copied.
    f.NarrowSize = f.Size;
    f.NarrowLeft = f.Left;
    f.NarrowTop = f.Top;
  }
  // Without a full-width name the half-width name goes too.
  if (f.FontName.isEmpty()) f.NarrowFontName.clear();
  return f;
}

bool WriteFontFile(const QString& path, const FontRecord& font) { return text::writeTextLines(path, fontLines(font)); }

bool WriteFontFile(const QString& path, const FontRecord& font, const QStringList& unrecognisedLines) {
  QStringList lines = fontLines(font);
  lines.append(QString());
  lines.append(unrecognisedLines);
  lines.append(QString());
  return text::writeTextLines(path, lines);
}

}  // namespace mdlFont
