/*
 * Chooses the balloon font record, reading the font file when FontSizeID is -1.
 */
#include "font_choice.h"

namespace mdlFont {

FontRecord CurrentFont(const mdlSettings::WindowRecord& window, const QString& programFolder, bool* ok) {
  if (ok) *ok = true;
  // Any non-zero preset ignores FontSizeID.
  if (window.PresetID != 0) return BuiltInFont(0);
  if (window.FontSizeID == -1) {
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return ReadFontFile(folder + QString::fromUtf16(kFontFileName), ok);
  }
  return BuiltInFont(window.FontSizeID);
}

}  // namespace mdlFont
