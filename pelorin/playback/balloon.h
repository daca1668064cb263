#pragma once
// The balloon writer: a character grid per balloon (columns in code page 932 bytes, rows in half
// lines), its own line breaking and scrolling, and the cursor block, drawn into the two balloon
// pictures of the main window.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

#include <cstdint>

#include "pelorin/state/font_choice.h"
#include "shared/picture_box.h"

namespace mdlBalloon {

// Never start a line; written past the right edge instead.
inline constexpr char16_t kNoBreakChars[] = u"。、．，！？.,!?・…‥:」』）】｝］)";

// Control texts of the writer.
inline constexpr char16_t kClear[] = u"\\c";
inline constexpr char16_t kNewLine[] = u"\\n";
inline constexpr char16_t kHalfLine[] = u"\\n2";
inline constexpr char16_t kSeparator[] = u"\\n3";
inline constexpr char16_t kToBottom[] = u"\\e";
inline constexpr char16_t kCursorOn[] = u"\\on";
inline constexpr char16_t kCursorOff[] = u"\\off";

struct BalloonState {  // per side
  int16_t column = 0, line = 0;
  int16_t BalloonCols = 36, BalloonHalfLines = 8;
  bool CursorState = false;
  int LastGlyphWidth = 0;
  bool ColorFlag = false, UnderlineFlag = false, BoldFlag = false;
  QColor TextColor;  // the balloon's current foreground colour
  bool FontBold = false;  // the balloon font's bold state
};

// side 0 sakura, 1 unyu; any other side is ignored.
void Attach(int side, PictureBox* pic);
PictureBox* Picture(int side);
BalloonState& State(int side);
void SetFrameMargin(int16_t fm);
int16_t FrameMargin();
// The current font record; forgets LastGlyphWidth of both sides.
void SetFont(const mdlFont::FontRecord& f);
const mdlFont::FontRecord& Font();
void SetGrid(int side, int16_t cols, int16_t halfLines);
void SetQuickMode(bool on);
void SetFastForward(bool on);

// What writing asked of the playback since it was last taken: the pacing clock moved on by the
// scrolls, and the cursor blink started again by the characters drawn.
struct Pacing {
  int ScrollDelayMs = 0;
  int CharactersDrawn = 0;
};
Pacing TakePacing();

// Writes a control text or ordinary characters; returns the character cost for the pacing.
int BalloonWriter(int side, const QString& text);
// At the given cell, or at the current cell (advancing it) when column or halfLine is negative.
// The empty text makes the next character select its font again.
void DrawBalloonText(int side, const QString& text, int column, int halfLine);
void SetCursor(int side, bool on);
void ScrollBalloon(int side);
// Shows what was drawn now.
void RefreshBalloon(int side);
void SetTextColor(int side, const QColor& c);
void SetBold(int side, bool on);
// The end mark of a finished script: "\e" in bold italic at the lower right of the text area;
// the balloon font is normal afterwards.
void DrawEndMark(int side);

// x = floor(FrameMargin / 2) + column * width + 1, y = halfLine * height.
QPoint CellOrigin(int column, int halfLine);
// The narrow font for byteWidth 1, the wide font otherwise, as the current font record gives them.
QFont BalloonFont(int byteWidth, bool bold);

// Pictures detached, state, font, modes and pacing back to their defaults.
void ResetBalloons();

}  // namespace mdlBalloon
