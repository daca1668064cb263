#pragma once
// The Windows font names that ghosts, settings and font files use, mapped to the families a
// Debian desktop has.
#include <QString>

inline constexpr char16_t kGothicFont[] = u"ＭＳ ゴシック";
inline constexpr char16_t kPGothicFont[] = u"ＭＳ Ｐゴシック";
inline constexpr char16_t kMinchoFont[] = u"ＭＳ 明朝";

// Once per process, before the first window; calling it again does no harm.
void registerFontSubstitutions();

// The family itself or one it is substituted by is installed.
bool fontAvailable(const QString& name);

// Point sizes as the suite's pictures have always been drawn, at 96 dots per inch, so that text
// looks the same on every screen; at least one pixel.
int pointsToPixels(double pt);
