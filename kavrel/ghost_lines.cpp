/*
 * Builds the fixed-width list lines and detail strings shown for a ghost record. Widths are
 * counted in code page 932 bytes through platform::cp932Width, not in characters. FitToBytes cuts
 * or pads a field to such a width. ListLine joins a state marker, the program-relative definition
 * path, the FMO flag, the name, an error mark and a three-digit number. DetailsOf fills
 * GhostDetails for the main window's detail panel.
 */
#include "ghost_lines.h"

#include <algorithm>

#include "platform/codepage.h"

namespace mdlGhostLines {
namespace {
// One character of the text: a surrogate pair stays whole.
qsizetype charLength(const QString& s, qsizetype i) {
  // A surrogate pair is measured and copied as one unit, so it is never split.
  return (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
}
}  // namespace

int ByteWidth(QStringView text) { return platform::cp932Width(text); }

// Copies characters while the total stays within width − 2 bytes, then appends one more character
// if any remain, then pads with spaces up to width. Width 8 and "abcdefghij" gives six letters,
// then "g", then one space: "abcdefg ". "ab" gets six spaces.
QString FitToBytes(const QString& text, int width) {
  QString out;
  int bytes = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype n = charLength(text, i);
    const int w = platform::cp932Width(QStringView(text).mid(i, n));
    if (bytes + w > width - 2) break;
    out += text.mid(i, n);
    bytes += w;
    i += n;
  }
  if (i < text.size()) {
    const qsizetype n = charLength(text, i);
    out += text.mid(i, n);
    bytes += platform::cp932Width(QStringView(text).mid(i, n));
  }
  if (bytes < width) out += QString(width - bytes, QLatin1Char(' '));
  return out;
}

QString ProgramRelative(const QString& path, const QString& programFolder) {
  // With no program folder the path is returned as it is. Otherwise every occurrence of the folder
  // becomes "./".
  if (programFolder.isEmpty()) return path;
  QString out = path;
  out.replace(programFolder, QStringLiteral("./"));
  return out;
}

QString ListLine(const mdlGhost::GhostRecord& g, int number, bool isDefault, const QString& programFolder) {
  // The default ghost gets a diamond, filled when enabled and hollow when not. Others get a filled
  // circle when enabled and a cross when not.
  QString marker;
  if (isDefault)
    marker = g.Enabled ? QStringLiteral(u"◆") : QStringLiteral(u"◇");
  else
    marker = g.Enabled ? QStringLiteral(u"●") : QStringLiteral(u"×");
  const QString name = g.SakuraName.isEmpty() ? g.ListName : g.SakuraName;
  // Adding 1000 and keeping the last three digits zero-pads the number: 7 → "1007" → "007", and
  // 1234 → "2234" → "234". The qint64 keeps the addition from overflowing.
  const QString digits = QString::number(static_cast<qint64>(number) + 1000);
  return marker + FitToBytes(ProgramRelative(g.DefinitionPath, programFolder), 26) +
         (g.PublishInFMO ? QStringLiteral("F") : QStringLiteral(" ")) + QLatin1Char(':') + FitToBytes(name, 8) +
         (g.ErrorFlags != 0 ? QStringLiteral("(!)") : QStringLiteral("   ")) + QStringLiteral("     ") + digits.right(3);
}

GhostDetails DetailsOf(const mdlGhost::GhostRecord& g, const QString& programFolder) {
  GhostDetails d;
  d.defLabel = QStringLiteral(u"▼DEF.: ") + ProgramRelative(g.DefinitionPath, programFolder);
  d.defTip = QStringLiteral("DEF.: ") + g.DefinitionPath;
  d.sufLabel = QStringLiteral(u"▼SUF.: ") + ProgramRelative(g.SurfaceFilePath, programFolder);
  d.sufTip = QStringLiteral("SUF.: ") + g.SurfaceFilePath;
  // The last separator of either kind. With none, −1 + 1 = 0 keeps the whole path.
  const qsizetype slash = std::max(g.DefinitionPath.lastIndexOf(QLatin1Char('\\')), g.DefinitionPath.lastIndexOf(QLatin1Char('/')));
  d.fileName = g.DefinitionPath.mid(slash + 1);
  // Both ticks are the inverse of the record's flags.
  d.fmoTicked = !g.PublishInFMO;
  d.unExistTicked = !g.Enabled;

  d.ghostName = g.SakuraName;
  // When the two names together exceed 22 bytes, a line break goes before "＆".
  if (ByteWidth(g.SakuraName) + ByteWidth(g.UnyuName) > 22) d.ghostName += kCrLf;
  d.ghostName += QStringLiteral(u"＆") + g.UnyuName;
  d.gn = g.SakuraName;

  d.craftMan = g.Craftman.isEmpty() ? QString() : QStringLiteral(" by ") + g.Craftman;
  // Under 32 bytes, including an empty maker, a line break is added.
  if (ByteWidth(d.craftMan) < 32) d.craftMan += kCrLf;
  if (!g.HpName.isEmpty()) d.craftMan += kCrLf + QStringLiteral("[ ") + g.HpName + QStringLiteral(" ]");

  // Only the last 10 characters of the date are shown. The dashed date is marked as legacy format
  // instead.
  d.ver = g.UpdateDate.isEmpty() ? QString() : QStringLiteral("Ver.") + g.UpdateDate.right(10);
  d.legacy = g.UpdateDate == QLatin1String("----/--/--");
  if (d.legacy) d.ver = QStringLiteral("on Legacy Format");

  // The link is enabled only for a URL of at least five characters.
  d.urlEnabled = g.Url.size() >= 5;
  // A ghost without surface rows has none, not one.
  const int total = g.SurfaceRange.first == 0 ? 0 : g.SurfaceRange.last - g.SurfaceRange.first + 1;
  d.sufCount = QStringLiteral("TotalSurface:") + QString::number(total);
  // Support level 1 gets "[c]", level 2 gets "[F]", and any other level gets no suffix.
  if (g.SupportLevel == 1) d.sufCount += QStringLiteral("[c]");
  if (g.SupportLevel == 2) d.sufCount += QStringLiteral("[F]");
  d.sakuraOk = g.SakuraAction == 1;
  return d;
}

QString GhostNumText(int count) { return QString::number(count) + QStringLiteral(" Ghost Loaded."); }
QString TotalSurfaceText(int lastRow) { return QString::number(lastRow) + QStringLiteral(" Surfaces Loaded"); }

QString ShownText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

}  // namespace mdlGhostLines
