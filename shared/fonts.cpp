/*
 * Registers substitutes for the Windows font names, tells whether a family can be drawn and turns
 * points into pixels.
 */
#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>

void registerFontSubstitutions() {
  static bool done = false;
  if (done) return;
  done = true;
  QFont::insertSubstitution(QString::fromUtf16(kGothicFont), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QString::fromUtf16(kPGothicFont), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QString::fromUtf16(kMinchoFont), QStringLiteral("IPAMincho"));
}

bool fontAvailable(const QString& name) {
  if (name.isEmpty()) return false;
  if (QFontDatabase::hasFamily(name)) return true;
  const QStringList subs = QFont::substitutes(name);
  return std::any_of(subs.begin(), subs.end(), [](const QString& s) { return QFontDatabase::hasFamily(s); });
}

// At 96 pixels per inch, rounded to nearest: 9 pt gives 12, 7 pt gives 9 (from 9.33), and 0 or
// less gives 1.
int pointsToPixels(double pt) { return std::max(1, static_cast<int>(std::lrint(pt * 96.0 / 72.0))); }
