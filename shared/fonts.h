#pragma once
// The Windows font names that ghosts, settings and font files use, mapped to the families a
// Debian desktop has.
#include <QString>

inline constexpr char16_t kGothicFont[] = u"ＭＳ ゴシック";
inline constexpr char16_t kPGothicFont[] = u"ＭＳ Ｐゴシック";
inline constexpr char16_t kMinchoFont[] = u"ＭＳ 明朝";

// Once per process, before the first window; calling it again does no harm.
void registerFontSubstitutions();
