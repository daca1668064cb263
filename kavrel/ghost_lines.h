#pragma once
// What the main window shows of a ghost: its line in the list and its detail card. Plain
// texts, so that the column rules are checked without a window.
#include <QString>

#include "shared/ghost_def.h"

namespace mdlGhostLines {

inline const QString kCrLf = QStringLiteral("\r\n");

// Bytes of the text in code page 932 (full-width characters count 2).
int ByteWidth(QStringView text);
// The text cut and padded to exactly `width` bytes, as the list columns need.
QString FitToBytes(const QString& text, int width);
// Every occurrence of the program folder replaced by "./".
QString ProgramRelative(const QString& path, const QString& programFolder);

// The line of entry `number`; `isDefault` marks the pinned first entry.
QString ListLine(const mdlGhost::GhostRecord& g, int number, bool isDefault, const QString& programFolder);

// The detail card; texts keep CR LF line ends.
struct GhostDetails {
  QString ghostName;
  QString gn;
  QString craftMan;
  QString ver;
  QString defLabel, defTip;
  QString sufLabel, sufTip;
  QString fileName;
  bool legacy = false;
  bool urlEnabled = false;
  QString sufCount;
  bool sakuraOk = false;
  bool fmoTicked = false;
  bool unExistTicked = false;
};
GhostDetails DetailsOf(const mdlGhost::GhostRecord& g, const QString& programFolder);

QString GhostNumText(int count);
QString TotalSurfaceText(int lastRow);

// A text with CR LF line ends as a label or text box shows it.
QString ShownText(QString text);

}  // namespace mdlGhostLines
