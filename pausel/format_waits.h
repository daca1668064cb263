#pragma once
// Rewrites a script paced by the viewer's message speed into quick mode with an explicit
// wait after every character, so that each character takes the same time on any viewer.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace mdlFunc {

// The whole conversion of one sentence (or one timed lyrics line); W is the time of one
// character in milliseconds.
QString FormatWaits(const QString& text, int32_t W);

// The wait box read as a number the way a typed number is read ("12abc" is 12, "abc" is 0).
struct WaitBox {
  QString text;    // what the box shows afterwards
  int32_t W = 0;   // rounded half to even, held within 32 bits
};
WaitBox NormaliseWaitBox(const QString& boxText);

// Lyrics: every line that begins with "[" is converted, every other line stays as it was.
QString FormatLine(const QString& line, int32_t W);
// The lines of a text cut at each line end (CR LF or LF); a text ending in a line end has no
// empty line after it, an empty text has none at all.
QStringList SplitAtLineEnds(const QString& text);

}  // namespace mdlFunc
