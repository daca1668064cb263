/*
 * Draws text into the two balloon pictures, side 0 and side 1, and keeps each side's write
 * position, colours and cursor. BalloonWriter is the main entry: it takes either one of the
 * control strings (cursor on/off, clear, new line, half line, separator, to bottom) or text. Text
 * is drawn character by character with wrapping and scrolling, and the call returns a pacing cost.
 * Fonts come from one module-wide font record and are built lazily into a cache keyed by
 * wide/narrow and bold; SetFont empties the cache. When the per-character display is on, drawn()
 * collects the changed area and flush() repaints it at once. Otherwise pictures repaint whenever
 * Qt schedules them. Scroll pauses and characters drawn accumulate in Pacing until TakePacing
 * collects them.
 */
#include "balloon.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QtMath>
#include <QPalette>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "pelorin/state/settings.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "shared/fonts.h"

namespace mdlBalloon {
namespace {

const QColor kShadowColor(200, 200, 200);
// Indexed by side number.
const QColor kCursorColor[2] = {QColor(200, 64, 64), QColor(64, 64, 200)};
const QColor kEndMarkColor(255, 64, 64);
// A font record may ask for any size; glyphs beyond this only cost memory and time.
constexpr int kMaxPixelSize = 512;

// What the drawing takes from the settings, read once per call of the writer.
struct Options {
  bool showAsChar = false;
  // The drop shadow is turned off whenever the operating system's colours are in use, whatever
  // ShowDropShadow says.
  bool showCur = true;
  bool dropShadow = true;
};

struct FontSlot {
  // False until fontSlot builds the font; the metrics are cached alongside so each character does
  // not measure again.
  bool ready = false;
  QFont font;
  int ascent = 0;
  int height = 0;
};

struct Side {
  QPointer<PictureBox> pic;
  BalloonState st;
  // The font the next character is drawn with (chosen by LastGlyphWidth and FontBold).
  const FontSlot* font = nullptr;
  // Drawn but not yet shown, for the refresh that the per-character display asks for.
  QRect dirty;
  bool refreshWanted = false;
};

struct Module {
  Side sides[2];
  int16_t frameMargin = 4;
  mdlFont::FontRecord font;
  bool quickMode = false;
  bool fastForward = false;
  Pacing pacing;
  // Index [1] holds the wide font, which is any byte width other than 1.
  FontSlot fonts[2][2];  // [wide][bold]
};

Module& mod() {
  static Module m = [] {
    Module x;
    // Side 1 starts with 7 half lines; ResetBalloons restores the same value.
    x.sides[1].st.BalloonHalfLines = 7;
    return x;
  }();
  return m;
}

bool validSide(int side) { return side == 0 || side == 1; }

Side* sideOf(int side) { return validSide(side) ? &mod().sides[side] : nullptr; }

int16_t add16(int16_t a, int b) {
  // Saturates instead of wrapping: 32767 + 5 stays 32767.
  const int v = std::clamp<int>(a + b, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
  return static_cast<int16_t>(v);
}

int floorDiv(int a, int b) {
  int q = a / b;
  // Rounds toward negative infinity. For −7 / 2 the quotient is −3 with a remainder, so it becomes
  // −4.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

Options readOptions() {
  // Settings are read once per call so a change takes effect at the next write.
  const mdlSettings::SettingsRecord s = mdlSettings::GetSettings();
  Options o;
  o.showAsChar = s.ShowAsChar;
  o.showCur = s.ShowCur;
  o.dropShadow = !s.UseOSColor && s.ShowDropShadow;
  return o;
}

// An empty name keeps the picture's own font; a name that cannot be had falls back to it too.
QString familyFor(const QString& name) {
  const QString gothic = QString::fromUtf16(kGothicFont);
  if (name.isEmpty() || name == gothic) return gothic;
  return fontAvailable(name) ? name : gothic;
}

int pixelsForPoints(int pt) {
  return std::min(pointsToPixels(pt), kMaxPixelSize);
}

QFont makeFont(int byteWidth, bool bold, bool italic) {
  const mdlFont::FontRecord& f = mod().font;
  // Narrow is exactly byte width 1, so width 0 also selects the wide font's name and size.
  const bool wide = byteWidth != 1;
  QFont font(familyFor(wide ? f.FontName : f.NarrowFontName));
  font.setPixelSize(pixelsForPoints(wide ? f.Size : f.NarrowSize));
  font.setBold(bold);
  font.setItalic(italic);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

const FontSlot& fontSlot(int byteWidth, bool bold) {
  FontSlot& slot = mod().fonts[byteWidth != 1 ? 1 : 0][bold ? 1 : 0];
  if (!slot.ready) {
    slot.font = makeFont(byteWidth, bold, false);
    const QFontMetrics fm(slot.font);
    slot.ascent = fm.ascent();
    slot.height = fm.height();
    slot.ready = true;
  }
  return slot;
}

void selectFont(Side& s) {
  s.font = &fontSlot(s.st.LastGlyphWidth, s.st.FontBold);
  if (s.pic) s.pic->setDrawFont(s.font->font);
}

QColor textColorOf(const Side& s) {
  if (s.st.TextColor.isValid()) return s.st.TextColor;
  return s.pic ? s.pic->foreColor() : QColor(0, 0, 0);
}

// Width of the first character (a surrogate pair is one character).
int firstWidth(const QString& text) { return platform::cp932Width(text.at(0).unicode()); }

int charLength(const QString& text, qsizetype i) {
  return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

bool isNoBreak(QStringView ch) {
  // std::size minus one leaves out the array's terminating null.
  static const QStringView chars(kNoBreakChars, std::size(kNoBreakChars) - 1);
  return ch.size() == 1 && chars.contains(ch.at(0));
}

bool isBlank(QStringView ch) { return ch == u"　" || ch == u" "; }

// Something was drawn in `rect`: the picture repaints it later, or at the next flush when the
// per-character display is on.
void drawn(Side& s, const QRect& rect, bool showAsChar) {
  if (!s.pic) return;
  // Picture coordinates exclude a border, so the rectangle is shifted one pixel for the widget.
  const int b = s.pic->hasBorder() ? 1 : 0;
  const QRect widgetRect = rect.translated(b, b);
  s.pic->update(widgetRect);
  if (showAsChar) {
    s.dirty = s.dirty.united(widgetRect);
    s.refreshWanted = true;
  }
}

void flush(Side& s) {
  if (!s.refreshWanted) return;
  s.refreshWanted = false;
  const QRect r = s.dirty;
  s.dirty = QRect();
  // repaint is immediate, unlike the update in drawn().
  if (s.pic) s.pic->repaint(r);
}

// Solid boxes straight into the pixels: a painter per cursor step costs more than the drawing.
// `rect` is in picture pixels; the buffer may hold several device pixels for each.
void fillSolid(QImage& img, const QRect& rect, const QColor& c) {
  // Other formats are drawn through a painter.
  if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32) {
    QPainter(&img).fillRect(rect, c);
    return;
  }
  const qreal ratio = img.devicePixelRatio();
  // The right and bottom edges are taken exclusive, scaled and rounded outward. With ratio 1.5,
  // columns 1 to 2 become device columns 1 to 4, so no partial pixel is left unpainted.
  const QRect device(QPoint(qFloor(rect.left() * ratio), qFloor(rect.top() * ratio)),
                     QPoint(qCeil((rect.right() + 1) * ratio) - 1, qCeil((rect.bottom() + 1) * ratio) - 1));
  const QRect r = device.intersected(img.rect());
  if (r.isEmpty()) return;
  const QRgb v = c.rgb();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    std::fill(line + r.left(), line + r.right() + 1, v);
  }
}

QRect boxRect(int x1, int y1, int x2, int y2) {
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

void setCursor(int side, bool on, const Options& o) {
  Side& s = mod().sides[side];
  // Skips when nothing would change, when the cursor display is off, or when turning it on in
  // quick mode.
  if (s.st.CursorState == on || !o.showCur || (on && mod().quickMode)) return;
  s.st.CursorState = on;
  if (!s.pic) return;
  const mdlFont::FontRecord& f = mod().font;
  const QPoint p = CellOrigin(s.st.column, s.st.line);
  // The cursor covers the lower half of a two-column cell, inset by two pixels at the sides;
  // turning it off paints the same box in the back colour.
  const QRect r = boxRect(p.x() + 2, p.y() + f.Height + 2, p.x() + 2 * f.Width - 3, p.y() + 2 * f.Height - 1);
  fillSolid(s.pic->image(), r, on ? kCursorColor[side] : s.pic->backColor());
  drawn(s, r, o.showAsChar);
}

void drawText(int side, const QString& text, int c, int r, const Options& o) {
  Module& m = mod();
  if (text.isEmpty()) {
    // Resetting LastGlyphWidth on both sides forces a new font choice at each side's next draw.
    for (Side& x : m.sides) x.st.LastGlyphWidth = 0;
    return;
  }
  Side& s = m.sides[side];
  const int w = firstWidth(text);
  if (w != s.st.LastGlyphWidth || !s.font) {
    s.st.LastGlyphWidth = w;
    selectFont(s);
  }
  // A negative column or row means the current position, which then advances by the text's byte
  // width.
  const bool atCurrent = c < 0 || r < 0;
  if (atCurrent) {
    c = s.st.column;
    r = s.st.line;
  }
  if (s.pic) {
    const mdlFont::FontRecord& f = m.font;
    const QPoint p = CellOrigin(c, r);
    const int tx = p.x() + (w == 1 ? f.NarrowLeft : f.Left);
    const int ty = p.y() + (w == 1 ? f.NarrowTop : f.Top);
    const FontSlot& font = *s.font;
    QPainter painter(&s.pic->image());
    // The repaint area spans the full width, from just above the cell or glyph to below both half
    // lines.
    QRect area(0, std::min(p.y(), ty) - 1, s.pic->scaleWidth(),
               std::max(p.y() + 2 * f.Height, ty + font.height + 2) - std::min(p.y(), ty) + 2);
    if (s.st.UnderlineFlag) {
      const int yBottom = p.y() + 2 * f.Height - 1;
      // The underline is floorDiv(Height, 10) + 1 rows tall at the bottom of the two half lines.
      const QRect bar = boxRect(p.x(), yBottom - floorDiv(f.Height, 10), p.x() + 2 * f.Width - 1, yBottom);
      painter.fillRect(bar, QApplication::palette().color(QPalette::Highlight));
      area = area.united(bar);
    }
    painter.setFont(font.font);
    const int baseline = ty + font.ascent;
    if (o.dropShadow) {
      painter.setPen(kShadowColor);
      painter.drawText(tx + 1, baseline + 1, text);
      painter.drawText(tx + 1, baseline + 2, text);
    }
    painter.setPen(textColorOf(s));
    painter.drawText(tx, baseline, text);
    painter.end();
    drawn(s, area, o.showAsChar);
  }
  if (atCurrent) s.st.column = add16(s.st.column, platform::cp932Width(text));
}

// After this many scrolls the picture holds nothing but background, whatever was drawn.
int scrollsToBlank(const Side& s) {
  // Without a picture this is half lines + 2, clamped to 1..64. With one it is ceil(height /
  // (Height + 1)) + 1. For a 140-pixel picture and Height 14 that is 10 + 1 = 11.
  if (!s.pic) return std::clamp(s.st.BalloonHalfLines + 2, 1, 64);
  const int step = std::max(1, mod().font.Height + 1);
  return (s.pic->scaleHeight() + step - 1) / step + 1;
}

}  // namespace

void Attach(int side, PictureBox* pic) {
  Side* s = sideOf(side);
  if (!s) return;
  s->pic = pic;
  s->dirty = QRect();
  s->refreshWanted = false;
  if (!pic) return;
  // A colour already set on the side wins; otherwise the side adopts the picture's.
  if (s->st.TextColor.isValid())
    pic->setForeColor(s->st.TextColor);
  else
    s->st.TextColor = pic->foreColor();
  if (s->font) pic->setDrawFont(s->font->font);
}

PictureBox* Picture(int side) {
  Side* s = sideOf(side);
  return s ? s->pic.data() : nullptr;
}

BalloonState& State(int side) {
  static BalloonState scratch;
  Side* s = sideOf(side);
  if (s) return s->st;
  // An invalid side gets a freshly reset scratch state, so anything written to it is lost at the
  // next such call.
  scratch = BalloonState();
  return scratch;
}

void SetFrameMargin(int16_t fm) { mod().frameMargin = fm; }
int16_t FrameMargin() { return mod().frameMargin; }

void SetFont(const mdlFont::FontRecord& f) {
  Module& m = mod();
  m.font = f;
  for (auto& row : m.fonts)
    for (FontSlot& slot : row) slot = FontSlot();
  for (Side& s : m.sides) {
    s.st.LastGlyphWidth = 0;
    // A null font makes drawText select a font again at its next character.
    s.font = nullptr;
  }
}

const mdlFont::FontRecord& Font() { return mod().font; }

void SetGrid(int side, int16_t cols, int16_t halfLines) {
  Side* s = sideOf(side);
  if (!s) return;
  s->st.BalloonCols = cols;
  s->st.BalloonHalfLines = halfLines;
}

void SetQuickMode(bool on) { mod().quickMode = on; }
void SetFastForward(bool on) { mod().fastForward = on; }

// Returns what has accumulated and starts a new count.
Pacing TakePacing() { return std::exchange(mod().pacing, Pacing{}); }

int BalloonWriter(int side, const QString& text) {
  if (!validSide(side) || text.isEmpty()) return 0;
  Module& m = mod();
  Side& s = m.sides[side];
  BalloonState& st = s.st;
  const Options o = readOptions();
  int cost = 0;

  // Cursor toggles cost nothing. With the per-character display on, the picture is refreshed at
  // once.
  if (text == QStringView(kCursorOff) || text == QStringView(kCursorOn)) {
    setCursor(side, text == QStringView(kCursorOn), o);
    if (o.showAsChar) RefreshBalloon(side);
    return 0;
  }
  if (text == QStringView(kClear)) {
    setCursor(side, false, o);
    st.column = 0;
    st.line = 0;
    s.refreshWanted = false;
    s.dirty = QRect();
    if (s.pic) s.pic->cls();
    return 0;
  }
  if (text == QStringView(kNewLine) || text == QStringView(kHalfLine)) {
    setCursor(side, false, o);
    flush(s);
    // A new line moves two half lines and costs 2; a half line moves one and costs 1.
    const int step = text == QStringView(kNewLine) ? 2 : 1;
    st.column = 0;
    st.line = add16(st.line, step);
    cost = step;
  } else if (text == QStringView(kSeparator)) {
    setCursor(side, false, o);
    flush(s);
    if (st.column != 0) {
      st.column = 0;
      st.line = add16(st.line, 3);
      cost = 3;
    }
    st.line = add16(st.line, 1);
    if (st.line > st.BalloonHalfLines - 2) {
      ScrollBalloon(side);
      st.line = add16(st.line, -1);
    }
  } else if (text == QStringView(kToBottom)) {
    // Putting the line past the last one makes the next character scroll first.
    st.line = st.BalloonHalfLines;
    st.column = 0;
    cost = 2;
  } else {
    for (qsizetype i = 0; i < text.size();) {
      const qsizetype n = charLength(text, i);
      const QString ch = text.mid(i, n);
      i += n;
      setCursor(side, false, o);
      const int w = platform::cp932Width(ch.at(0).unicode());
      // No-break characters never wrap. With 20 columns, a wide character at column 19 wraps,
      // since 19 + 2 > 20.
      if (!isNoBreak(ch) && st.column + w > st.BalloonCols) {
        st.column = 0;
        st.line = add16(st.line, 2);
      }
      // Beyond the scrolls that leave the picture blank, further ones would only pause.
      const int lastLine = st.BalloonHalfLines - 2;
      const int blankAfter = scrollsToBlank(s);
      for (int scrolls = 0; st.line > lastLine && scrolls < blankAfter; ++scrolls) {
        ScrollBalloon(side);
        st.line = add16(st.line, -1);
      }
      // If scrolling stopped at the blank limit, the line is pinned to the last one.
      if (st.line > lastLine) st.line = add16(0, lastLine);
      drawText(side, ch, -1, -1, o);
      ++m.pacing.CharactersDrawn;
      setCursor(side, true, o);
      flush(s);
      // The cost is the byte width of every drawn character except spaces.
      if (!isBlank(ch)) cost += w;
    }
  }
  // Quick mode and fast-forward still draw everything but report no cost.
  if (m.quickMode || m.fastForward) return 0;
  return cost;
}

void DrawBalloonText(int side, const QString& text, int column, int halfLine) {
  if (!validSide(side)) return;
  const Options o = readOptions();
  drawText(side, text, column, halfLine, o);
  flush(mod().sides[side]);
}

void SetCursor(int side, bool on) {
  if (!validSide(side)) return;
  const Options o = readOptions();
  setCursor(side, on, o);
  flush(mod().sides[side]);
}

void ScrollBalloon(int side) {
  Side* s = sideOf(side);
  if (!s) return;
  Module& m = mod();
  if (PictureBox* pic = s->pic.data()) {
    const QColor back = pic->backColor();
    const int w = pic->scaleWidth();
    const int h = pic->scaleHeight();
    const int hh = m.font.Height;
    // The picture is refreshed before the shift so that pending drawing moves with it, and again
    // afterwards.
    RefreshBalloon(side);
    fillSolid(pic->image(), QRect(0, h - 1, w, 1), back);
    // Moves rows with a step of Height + 1, the step scrollsToBlank divides by; the uncovered
    // bottom band is then cleared.
    pic->moveRowsUp(hh + 1, 0);
    fillSolid(pic->image(), boxRect(0, h - hh - 1, w - 1, h - 1), back);
    RefreshBalloon(side);
  }
  if (!m.quickMode) {
    // The 50 ms pause is skipped only in quick mode; fast-forward still pauses and counts it.
    platform::clock().pause(50);
    m.pacing.ScrollDelayMs += 50;
  }
}

void RefreshBalloon(int side) {
  Side* s = sideOf(side);
  if (!s) return;
  s->refreshWanted = false;
  // The pending area is discarded because the picture is refreshed as a whole.
  s->dirty = QRect();
  if (s->pic) s->pic->refresh();
}

void SetTextColor(int side, const QColor& c) {
  Side* s = sideOf(side);
  if (!s) return;
  s->st.TextColor = c;
  if (s->pic) s->pic->setForeColor(c);
}

void SetBold(int side, bool on) {
  Side* s = sideOf(side);
  if (!s || s->st.FontBold == on) return;
  s->st.FontBold = on;
  // With no glyph width yet, the font is chosen at the next drawText.
  if (s->st.LastGlyphWidth != 0) selectFont(*s);
}

void DrawEndMark(int side) {
  Side* s = sideOf(side);
  if (!s || !s->pic) return;
  const mdlFont::FontRecord& f = mod().font;
  const QString mark = QString::fromUtf16(kToBottom);
  const QFont font = makeFont(1, true, true);
  // The kToBottom text is drawn as a red bold italic narrow mark two columns before the right edge
  // on the last line. Bold is turned off afterwards.
  const QPoint p = CellOrigin(s->st.BalloonCols - 2, s->st.BalloonHalfLines - 2);
  const int tx = p.x() + f.NarrowLeft, ty = p.y() + f.NarrowTop;
  const QFontMetrics fm(font);
  {
    QPainter painter(&s->pic->image());
    painter.setFont(font);
    painter.setPen(kEndMarkColor);
    painter.drawText(tx, ty + fm.ascent(), mark);
  }
  drawn(*s, QRect(0, std::min(p.y(), ty) - 1, s->pic->scaleWidth(), fm.height() + 2 * f.Height + 4), false);
  SetBold(side, false);
}

QPoint CellOrigin(int column, int halfLine) {
  const mdlFont::FontRecord& f = mod().font;
  // With a frame margin of 4, Width 7 and column 3, x is 2 + 21 + 1 = 24; y is the half line times
  // Height.
  return QPoint(floorDiv(mod().frameMargin, 2) + column * f.Width + 1, halfLine * f.Height);
}

QFont BalloonFont(int byteWidth, bool bold) { return fontSlot(byteWidth, bold).font; }

void ResetBalloons() {
  Module& m = mod();
  // Also detaches both pictures and empties the font cache and pacing counts.
  m = Module();
  m.sides[1].st.BalloonHalfLines = 7;
}

}  // namespace mdlBalloon
