#include "fonts.h"

#include <QFont>

void registerFontSubstitutions() {
  static bool done = false;
  if (done) return;
  done = true;
  QFont::insertSubstitution(QString::fromUtf16(kGothicFont), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QString::fromUtf16(kPGothicFont), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QString::fromUtf16(kMinchoFont), QStringLiteral("IPAMincho"));
}
