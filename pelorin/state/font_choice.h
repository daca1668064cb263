#pragma once
// Which font record the balloons are drawn with.
#include <QString>

#include "pelorin/state/settings.h"
#include "shared/font_file.h"

namespace mdlFont {

// The record to draw with: with design preset 0 the one of FontSizeID (-1: "myfont.txt" in
// `programFolder`), with any other preset the default record. *ok as for ReadFontFile.
FontRecord CurrentFont(const mdlSettings::WindowRecord& window, const QString& programFolder, bool* ok = nullptr);

}  // namespace mdlFont
