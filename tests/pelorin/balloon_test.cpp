/*
 * Tests the balloon text module by drawing into real PictureBox widgets, one for each of sides 0
 * and 1, and checking the exact pixel colours, the grid position, the cost returned by
 * BalloonWriter and the pauses. The fixture resets the module and the settings before and after
 * each test, sizes both balloons the way the window sizes them, and installs a manual clock.
 * Pauses then add up in clock.paused, so scroll timing can be checked as numbers. The pixel
 * helpers collect exact colour matches, so anti-aliased or blended pixels never count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QPalette>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "pelorin/playback/balloon.h"
#include "pelorin/state/settings.h"
#include "platform/clock.h"
#include "shared/fonts.h"
#include "shared/picture_box.h"
#include "test_support.h"

using mdlBalloon::BalloonWriter;
using mdlBalloon::CellOrigin;
using mdlBalloon::State;

namespace {

const QColor kSakuraText(32, 15, 15);
const QColor kUnyuText(15, 15, 32);
const QColor kSakuraCursor(200, 64, 64);
const QColor kUnyuCursor(64, 64, 200);
const QColor kShadow(200, 200, 200);
const QColor kWhite(255, 255, 255);

using Pixels = std::set<std::pair<int, int>>;

// A null area means the whole image. Any other area is clipped to the image first, so cell areas
// that reach past an edge still work.
Pixels pixelsOf(const QImage& img, const QColor& c, QRect area = QRect()) {
  if (area.isNull()) area = img.rect();
  area = area.intersected(img.rect());
  Pixels out;
  const QRgb want = c.rgb();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (img.pixel(x, y) == want) out.insert({x, y});
  return out;
}

// A default QRect is null, and uniting a null rectangle with another gives the other, so an empty
// set gives a null rectangle.
QRect bounds(const Pixels& p) {
  QRect r;
  for (const auto& [x, y] : p) r = r.united(QRect(x, y, 1, 1));
  return r;
}

// Pixels that differ between two pictures of the same size.
QRect changed(const QImage& a, const QImage& b) {
  // Loops over the size of `a`, so `b` must be at least as large. Identical images give a null
  // rectangle.
  QRect r;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) r = r.united(QRect(x, y, 1, 1));
  return r;
}

// The cell of `bytes` columns at (column, halfLine), one pixel wider on each side for glyphs
// that the font record places a little outside.
QRect cellArea(int column, int halfLine, int bytes) {
  // A cell is two half lines tall, and `bytes` counts half-width columns, so a full-width
  // character passes 2.
  const mdlFont::FontRecord& f = mdlBalloon::Font();
  const QPoint p = CellOrigin(column, halfLine);
  return QRect(p.x() - 1, p.y(), bytes * f.Width + 2, 2 * f.Height);
}

class BalloonTest : public ::testing::Test {
 protected:
  // Font substitutions come first, so fonts named by the design resolve to installed families. The
  // 36 × 8 and 36 × 7 grids repeat the defaults that DefaultsAreThoseOfTheDefaultDesign checks.
  void SetUp() override {
    registerFontSubstitutions();
    mdlBalloon::ResetBalloons();
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
    platform::setClock(&clock);
    for (int side = 0; side < 2; ++side) attach(side, 36, side == 0 ? 8 : 7);
  }
  // Leaves the module, the settings and the clock as the other test suites expect to find them.
  void TearDown() override {
    mdlBalloon::ResetBalloons();
    mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
    platform::setClock(nullptr);
  }

  // A balloon sized as the window design sizes it for the current font and frame margin.
  void attach(int side, int16_t cols, int16_t halfLines) {
    const mdlFont::FontRecord& f = mdlBalloon::Font();
    auto p = std::make_unique<PictureBox>();
    p->setBorder(true);
    // One spare column plus the frame margin and a 4-pixel allowance. Height is the half lines
    // times the font height, plus 4.
    p->resize((cols + 1) * f.Width + mdlBalloon::FrameMargin() + 4, halfLines * f.Height + 4);
    p->setBackColor(kWhite);
    p->show();
    p->cls();
    mdlBalloon::Attach(side, p.get());
    mdlBalloon::SetGrid(side, cols, halfLines);
    mdlBalloon::SetTextColor(side, side == 0 ? kSakuraText : kUnyuText);
    pic[side] = std::move(p);
  }

  // Starts from the defaults each time, so one call's changes never carry over into the next call.
  void settings(auto change) {
    mdlSettings::SettingsRecord s = mdlSettings::SettingsDefaults();
    change(s);
    mdlSettings::ApplySettings(s);
  }
  // Plain glyphs only: no cursor, no shadow.
  void plain() {
    settings([](mdlSettings::SettingsRecord& s) {
      s.ShowCur = false;
      s.ShowDropShadow = false;
    });
  }

  // Each piece of text is its own BalloonWriter call, as a script feeds it. The result is the sum
  // of their costs.
  int write(int side, const QStringList& texts) {
    int cost = 0;
    for (const QString& t : texts) cost += BalloonWriter(side, t);
    return cost;
  }
  // A deep copy, so later drawing cannot alter a picture taken for comparison.
  QImage image(int side) const { return pic[side]->image().copy(); }
  // Adds up what writing asked of the playback since the last look.
  void takePacing() {
    const mdlBalloon::Pacing p = mdlBalloon::TakePacing();
    // Adds to the earlier totals, so a test can take pacing several times and compare the running
    // sums.
    delayed += p.ScrollDelayMs;
    blinkResets += p.CharactersDrawn;
  }

  platform::ManualClock clock;
  int delayed = 0;
  int blinkResets = 0;
  std::unique_ptr<PictureBox> pic[2];
};

// The cases fit x = floor(fm / 2) + 1 + column × width and y = halfLine × height. For example, fm
// 16, width 11 and column 40 give 9 + 440 = 449. fm −3 gives −2 + 1 = −1.
TEST(BalloonGrid, CellOriginFollowsFrameMarginAndFont) {
  struct Case {
    int16_t fm, width, height;
    int column, halfLine;
    QPoint want;
  } cases[] = {
      {4, 6, 7, 0, 0, {3, 0}},    {4, 6, 7, 5, 3, {33, 21}},  {5, 6, 7, 1, 1, {9, 7}},
      {4, 9, 10, 2, 4, {21, 40}}, {-3, 6, 7, 0, 0, {-1, 0}},  {16, 11, 12, 40, 2, {449, 24}},
  };
  for (const Case& c : cases) {
    mdlBalloon::ResetBalloons();
    mdlFont::FontRecord f;
    f.Width = c.width;
    f.Height = c.height;
    mdlBalloon::SetFont(f);
    mdlBalloon::SetFrameMargin(c.fm);
    EXPECT_EQ(CellOrigin(c.column, c.halfLine), c.want) << c.fm << " " << c.column << " " << c.halfLine;
  }
  mdlBalloon::ResetBalloons();
}

TEST(BalloonGrid, DefaultsAreThoseOfTheDefaultDesign) {
  mdlBalloon::ResetBalloons();
  EXPECT_EQ(mdlBalloon::FrameMargin(), 4);
  EXPECT_EQ(State(0).BalloonCols, 36);
  EXPECT_EQ(State(0).BalloonHalfLines, 8);
  EXPECT_EQ(State(1).BalloonCols, 36);
  EXPECT_EQ(State(1).BalloonHalfLines, 7);
  EXPECT_EQ(mdlBalloon::Font(), mdlFont::FontRecord{});

  // Without pictures and hooks the grid still moves and the scroll still paces.
  platform::ManualClock clock;
  platform::setClock(&clock);
  // Neither side has a picture attached here. The cost and the line still advance. The 100 ms of
  // pause is two scrolls of 50 ms each, the amount ScrollFillsTheFreedBandWithBackground measures
  // for one scroll.
  EXPECT_EQ(BalloonWriter(1, u"\\e"_qs), 2);
  EXPECT_EQ(BalloonWriter(1, u"あ"_qs), 2);
  EXPECT_EQ(State(1).line, 5);
  EXPECT_EQ(clock.paused, 100u);
  platform::setClock(nullptr);
  mdlBalloon::ResetBalloons();
}

TEST_F(BalloonTest, TextAndCursorCellsAndColours) {
  // A full-width character costs 2 and a half-width one costs 1, so the total is 3 and the next
  // cell is column 3.
  EXPECT_EQ(write(0, {u"あ"_qs, u"a"_qs}), 3);
  const QImage img = image(0);
  // Each character in its own cell, in the side's text colour.
  const Pixels wide = pixelsOf(img, kSakuraText, cellArea(0, 0, 2));
  const Pixels narrow = pixelsOf(img, kSakuraText, cellArea(2, 0, 1));
  EXPECT_GT(wide.size(), 10u);
  EXPECT_GT(narrow.size(), 5u);
  EXPECT_TRUE(cellArea(0, 0, 3).contains(bounds(pixelsOf(img, kSakuraText)))) << "ink outside the first three columns";
  EXPECT_EQ(State(0).column, 3);
  EXPECT_EQ(State(0).line, 0);
  EXPECT_TRUE(State(0).CursorState);
  takePacing();
  // One reset for each character drawn. Two writes gave two characters.
  EXPECT_EQ(blinkResets, 2);

  // The cursor: the lower half of the full-width cell at column 3, two pixels in on the sides.
  const QPoint c = CellOrigin(3, 0);
  const QRect box(QPoint(c.x() + 2, c.y() + 9), QPoint(c.x() + 9, c.y() + 13));
  // Every cursor pixel lies inside the box, and the box is filled completely.
  EXPECT_EQ(pixelsOf(img, kSakuraCursor), pixelsOf(img, kSakuraCursor, box));
  EXPECT_EQ(pixelsOf(img, kSakuraCursor).size(), static_cast<size_t>(box.width() * box.height()));

  // Hiding costs nothing and restores the background under the cursor.
  EXPECT_EQ(BalloonWriter(0, u"\\off"_qs), 0);
  EXPECT_TRUE(pixelsOf(image(0), kSakuraCursor).empty());
  EXPECT_EQ(pixelsOf(image(0), kWhite, box).size(), static_cast<size_t>(box.width() * box.height()));
  EXPECT_FALSE(State(0).CursorState);
  EXPECT_EQ(BalloonWriter(0, u"\\on"_qs), 0);
  EXPECT_EQ(pixelsOf(image(0), kSakuraCursor, box).size(), static_cast<size_t>(box.width() * box.height()));

  // The unyu side has its own colours and its own grid.
  write(1, {u"\\n"_qs, u"い"_qs});
  const QImage unyu = image(1);
  EXPECT_GT(pixelsOf(unyu, kUnyuText, cellArea(0, 2, 2)).size(), 10u);
  const QPoint u = CellOrigin(2, 2);
  EXPECT_EQ(bounds(pixelsOf(unyu, kUnyuCursor)), QRect(QPoint(u.x() + 2, u.y() + 9), QPoint(u.x() + 9, u.y() + 13)));
  EXPECT_TRUE(pixelsOf(unyu, kSakuraCursor).empty());
}

TEST_F(BalloonTest, ClearErasesAndReturnsHome) {
  write(0, {u"あいう"_qs, u"\\n"_qs, u"abc"_qs});
  EXPECT_EQ(BalloonWriter(0, u"\\c"_qs), 0);
  const QImage img = image(0);
  EXPECT_EQ(pixelsOf(img, kWhite).size(), static_cast<size_t>(img.width() * img.height()));
  EXPECT_EQ(State(0).column, 0);
  EXPECT_EQ(State(0).line, 0);
  EXPECT_FALSE(State(0).CursorState);
}

TEST_F(BalloonTest, AutomaticLineBreakAndNoBreakOverhang) {
  plain();
  pic[0].reset();
  // A 20-column grid: ten full-width characters fill columns 0 to 19 exactly, so the next
  // character decides whether the line breaks or the character overhangs.
  attach(0, 20, 8);
  const QString ten = QString(10, QChar(u'あ'));
  const QString nineteen = QString(19, QChar(u'a'));
  struct Case {
    const char* name;
    QString before, last;
    int column, halfLine;  // where `last` is drawn
    int16_t nextColumn, nextLine;
  } cases[] = {
      {"eleventh full-width breaks", ten, u"い"_qs, 0, 2, 2, 2},
      {"full stop overhangs", ten, u"。"_qs, 20, 0, 22, 0},
      {"closing bracket overhangs", ten, u"」"_qs, 20, 0, 22, 0},
      {"half-width comma overhangs", ten, u","_qs, 20, 0, 21, 0},
      {"after an overhang the next breaks", ten + u"。"_qs, u"い"_qs, 0, 2, 2, 2},
      {"half-width at column 19 fits", nineteen, u"b"_qs, 19, 0, 20, 0},
      {"full-width at column 19 breaks", nineteen, u"い"_qs, 0, 2, 2, 2},
      {"half-width kana is one byte", nineteen, u"ｱ"_qs, 19, 0, 20, 0},
      {"surrogate pair is one full-width character", nineteen, u"𠮷"_qs, 0, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BalloonWriter(0, u"\\c"_qs);
    BalloonWriter(0, c.before);
    const QImage before = image(0);
    BalloonWriter(0, c.last);
    EXPECT_EQ(State(0).column, c.nextColumn);
    EXPECT_EQ(State(0).line, c.nextLine);
    const QRect ink = changed(before, image(0));
    // The width of `last` in columns. An overhang such as 。 at column 20 ends at 22, which is past
    // the grid's right edge.
    const int bytes = c.nextColumn - c.column;
    if (c.column + bytes <= 20) {
      EXPECT_TRUE(cellArea(c.column, c.halfLine, bytes).contains(ink)) << ink.x() << "," << ink.y();
    } else {  // past the edge: clipped by the picture, but on the same line
      EXPECT_GE(ink.left(), CellOrigin(c.column, 0).x() - 1);
      EXPECT_GE(ink.top(), CellOrigin(0, c.halfLine).y());
      EXPECT_LT(ink.bottom(), CellOrigin(0, c.halfLine + 2).y());
    }
  }
}

TEST_F(BalloonTest, HalfLineBreaks) {
  plain();
  struct Case {
    QStringList texts;
    int16_t line;
    int cost;
  } cases[] = {
      {{u"\\n2"_qs, u"あ"_qs}, 1, 3},
      {{u"\\n2"_qs, u"\\n2"_qs, u"あ"_qs}, 2, 4},
      {{u"\\n"_qs, u"あ"_qs}, 2, 4},
      {{u"あ"_qs, u"\\n2"_qs, u"い"_qs}, 1, 5},
  };
  QImage twoHalves, oneWhole;
  for (const Case& c : cases) {
    BalloonWriter(0, u"\\c"_qs);
    EXPECT_EQ(write(0, c.texts), c.cost) << c.texts.join(u'|').toStdString();
    EXPECT_EQ(State(0).line, c.line);
    EXPECT_EQ(State(0).column, 2);
    const QRect ink = bounds(pixelsOf(image(0), kSakuraText, cellArea(0, c.line, 2)));
    EXPECT_FALSE(ink.isNull());
    if (c.texts.size() == 3 && c.texts[0] == u"\\n2"_qs) twoHalves = image(0);
    if (c.texts.size() == 2 && c.texts[0] == u"\\n"_qs) oneWhole = image(0);
  }
  // A gap of one half line is a whole step of the grid: two of them draw exactly as one "\n".
  EXPECT_EQ(twoHalves, oneWhole);
}

TEST_F(BalloonTest, SeparatorBetweenScripts) {
  struct Case {
    const char* name;
    QStringList before;
    int16_t line, cost, scrolls;
  } cases[] = {
      {"ended at column 0 adds a half line", {u"あ"_qs, u"\\n"_qs}, 3, 0, 0},
      {"ended mid-line adds two lines", {u"あ"_qs, u"\\n"_qs, u"い"_qs}, 6, 3, 0},
      {"past the last line scrolls once", {u"\\n"_qs, u"\\n"_qs, u"あ"_qs}, 7, 3, 1},
      {"fresh balloon", {}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BalloonWriter(0, u"\\c"_qs);
    write(0, c.before);
    const uint64_t pausedBefore = clock.paused;
    EXPECT_EQ(BalloonWriter(0, u"\\n3"_qs), c.cost);
    EXPECT_EQ(State(0).line, c.line);
    EXPECT_EQ(State(0).column, 0);
    EXPECT_FALSE(State(0).CursorState);
    EXPECT_EQ(clock.paused - pausedBefore, 50u * c.scrolls);
  }
}

TEST_F(BalloonTest, TextAfterEndOfBalloonScrollsTwoHalfLines) {
  plain();
  write(0, {u"\\n"_qs, u"\\n"_qs, u"\\n"_qs, u"あいう"_qs});
  EXPECT_EQ(BalloonWriter(0, u"\\e"_qs), 2);
  EXPECT_EQ(State(0).line, 8);
  EXPECT_EQ(State(0).column, 0);
  EXPECT_EQ(clock.paused, 0u);
  const QImage before = image(0);

  EXPECT_EQ(BalloonWriter(0, u"え"_qs), 2);
  const QImage after = image(0);
  EXPECT_EQ(State(0).line, 6);
  EXPECT_EQ(State(0).column, 2);
  EXPECT_EQ(clock.paused, 100u);
  takePacing();
  EXPECT_EQ(delayed, 100);
  // Two scrolls of one half line and one pixel each: what was drawn moved up by 16 pixels.
  for (int y = 0; y <= 40; ++y)
    for (int x = 0; x < after.width(); ++x) ASSERT_EQ(after.pixel(x, y), before.pixel(x, y + 16)) << x << "," << y;
  EXPECT_FALSE(pixelsOf(after, kSakuraText, QRect(0, 26, after.width(), 14)).empty()) << "the old line moved up";
  EXPECT_TRUE(cellArea(0, 6, 2).contains(bounds(pixelsOf(after, kSakuraText, QRect(0, 41, after.width(), 20)))));
}

TEST_F(BalloonTest, ScrollFillsTheFreedBandWithBackground) {
  pic[0]->setBackColor(QColor(250, 240, 200));
  pic[0]->cls();
  // The green box covers the whole picture, so any pixel in the background colour afterwards comes
  // from the scroll.
  pic[0]->fillBox(0, 0, 300, 300, QColor(10, 200, 10));
  mdlBalloon::ScrollBalloon(0);
  const QImage img = image(0);
  const int h = img.height();
  // The freed band of height + 1 rows, and the bottom row that was blanked before the move.
  const QColor back(250, 240, 200);
  EXPECT_EQ(pixelsOf(img, back).size(), static_cast<size_t>(img.width() * 9));
  EXPECT_EQ(pixelsOf(img, back, QRect(0, h - 8, img.width(), 8)).size(), static_cast<size_t>(img.width() * 8));
  EXPECT_EQ(pixelsOf(img, back, QRect(0, h - 9, img.width(), 1)).size(), static_cast<size_t>(img.width()));
  // One scroll pauses 50 ms and reports the same 50 ms as pacing.
  EXPECT_EQ(clock.paused, 50u);
  takePacing();
  EXPECT_EQ(delayed, 50);
}

TEST_F(BalloonTest, QuickModeDrawsNoCursorAndDoesNotPause) {
  mdlBalloon::SetQuickMode(true);
  // Quick mode makes every text free, draws no cursor even after "\on" and never pauses, yet text
  // is still drawn and the grid still moves.
  EXPECT_EQ(write(0, {u"あいう"_qs, u"\\n"_qs, u"\\e"_qs, u"えお"_qs, u"\\on"_qs}), 0);
  EXPECT_EQ(State(0).line, 6);
  EXPECT_FALSE(State(0).CursorState);
  EXPECT_TRUE(pixelsOf(image(0), kSakuraCursor).empty());
  EXPECT_FALSE(pixelsOf(image(0), kSakuraText).empty());
  EXPECT_EQ(clock.paused, 0u);
  takePacing();
  EXPECT_EQ(delayed, 0);

  // Fast-forward only makes text free; the cursor and the scroll pause stay.
  mdlBalloon::SetQuickMode(false);
  mdlBalloon::SetFastForward(true);
  EXPECT_EQ(write(0, {u"\\e"_qs, u"かき"_qs}), 0);
  EXPECT_TRUE(State(0).CursorState);
  EXPECT_EQ(clock.paused, 100u);
}

TEST_F(BalloonTest, CostOfEveryText) {
  struct Case {
    QString text;
    int cost;
  } cases[] = {
      {u"\\c"_qs, 0},   {u"\\n"_qs, 2},     {u"\\n2"_qs, 1},   {u"\\e"_qs, 2},      {u"\\on"_qs, 0},
      {u"\\off"_qs, 0}, {u""_qs, 0},        {u"あ"_qs, 2},     {u"a"_qs, 1},        {u"　"_qs, 0},
      {u" "_qs, 0},     {u"　　　"_qs, 0},  {u"a あ"_qs, 3},   {u"ｱ"_qs, 1},        {u"𠮷"_qs, 2},
      {u"\\"_qs, 1},    {u"\\m[失敗]"_qs, 8}, {u"\\n4"_qs, 3},  {u"\t"_qs, 1},
  };
  // Runs every case in all four combinations. Fast-forward or quick mode alone is enough to make
  // any text free.
  for (const bool ff : {false, true})
    for (const bool quick : {false, true}) {
      mdlBalloon::SetFastForward(ff);
      mdlBalloon::SetQuickMode(quick);
      for (const Case& c : cases) {
        BalloonWriter(0, u"\\c"_qs);
        EXPECT_EQ(BalloonWriter(0, c.text), ff || quick ? 0 : c.cost) << c.text.toStdString() << " ff " << ff << " quick " << quick;
      }
    }
  // The separator costs 3 only when it ends a line.
  mdlBalloon::SetFastForward(false);
  mdlBalloon::SetQuickMode(false);
  BalloonWriter(0, u"\\c"_qs);
  EXPECT_EQ(BalloonWriter(0, u"\\n3"_qs), 0);
  BalloonWriter(0, u"a"_qs);
  EXPECT_EQ(BalloonWriter(0, u"\\n3"_qs), 3);
  // Side 2 does not exist: the call draws nothing and returns 0.
  EXPECT_EQ(BalloonWriter(2, u"あ"_qs), 0) << "no such side";
}

TEST_F(BalloonTest, UnderlineBarAtTheBottomOfAFullWidthCell) {
  plain();
  const QColor highlight = QApplication::palette().color(QPalette::Highlight);
  struct Case {
    int16_t width, height;
    QString text;
    // The bar is floor(height / 10) + 1 rows tall: 7 gives 1, 10 gives 2, 12 gives 2 and 21 gives
    // 3.
    int rows;  // floor(height / 10) + 1
  } cases[] = {{6, 7, u"a"_qs, 1}, {6, 7, u"あ"_qs, 1}, {9, 10, u"a"_qs, 2}, {11, 12, u"あ"_qs, 2}, {7, 21, u"a"_qs, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    mdlFont::FontRecord f;
    f.Width = c.width;
    f.Height = c.height;
    mdlBalloon::SetFont(f);
    pic[0].reset();
    attach(0, 20, 8);
    BalloonWriter(0, u"\\c"_qs);
    // Set after the clear, so the flag is in effect for the characters written next.
    State(0).UnderlineFlag = true;
    write(0, {u"\\n"_qs, u"bb"_qs});
    BalloonWriter(0, c.text);
    const QPoint p = CellOrigin(2, 2);
    const int bottom = p.y() + 2 * c.height - 1;
    // The bar spans a full-width cell (2 × width) even when the character is the half-width "a".
    const QRect bar(QPoint(p.x(), bottom - c.rows + 1), QPoint(p.x() + 2 * c.width - 1, bottom));
    const Pixels cell = pixelsOf(image(0), highlight, QRect(p.x(), p.y(), 2 * c.width, 2 * c.height));
    EXPECT_EQ(bounds(cell), bar);
    EXPECT_EQ(cell.size(), static_cast<size_t>(bar.width() * bar.height()));
  }
}

TEST_F(BalloonTest, DropShadowColours) {
  struct Case {
    bool useOsColor, dropShadow, shadow;
  } cases[] = {{false, true, true}, {false, false, false}, {true, true, false}};
  for (const Case& c : cases) {
    // Labels the cases 10, 0 and 11.
    SCOPED_TRACE(c.useOsColor * 10 + c.dropShadow);
    settings([&](mdlSettings::SettingsRecord& s) {
      s.UseOSColor = c.useOsColor;
      s.ShowDropShadow = c.dropShadow;
      s.ShowCur = false;
    });
    BalloonWriter(0, u"\\c"_qs);
    BalloonWriter(0, u"影a"_qs);
    const QImage img = image(0);
    const Pixels text = pixelsOf(img, kSakuraText);
    const Pixels shade = pixelsOf(img, kShadow);
    ASSERT_FALSE(text.empty());
    if (!c.shadow) {
      EXPECT_TRUE(shade.empty());
      continue;
    }
    // The shadow is the glyph moved by (+1, +1) and (+1, +2), under the glyph itself.
    Pixels want;
    for (const auto& [x, y] : text)
      for (int dy : {1, 2})
        if (!text.count({x + 1, y + dy})) want.insert({x + 1, y + dy});
    EXPECT_EQ(shade, want);
    // Only the white ground, the text and the shadow remain: nothing else is drawn.
    EXPECT_EQ(pixelsOf(img, kWhite).size() + text.size() + shade.size(), static_cast<size_t>(img.width() * img.height()));
  }
}

TEST_F(BalloonTest, DrawBalloonTextAtACellOrAtTheCurrentCell) {
  plain();
  write(0, {u"\\n"_qs, u"ab"_qs});
  // Four full-width characters take 8 columns. Drawing at a given cell does not move the current
  // cell.
  mdlBalloon::DrawBalloonText(0, u"ＳＳＴＰ"_qs, 10, 4);
  EXPECT_EQ(State(0).column, 2) << "a given cell leaves the current one";
  EXPECT_EQ(State(0).line, 2);
  EXPECT_TRUE(cellArea(10, 4, 8).contains(bounds(pixelsOf(image(0), kSakuraText, QRect(0, 28, 300, 30)))));
  // Column −1 draws at the current cell: column 2 plus 8 gives 10.
  mdlBalloon::DrawBalloonText(0, u"ＳＳＴＰ"_qs, -1, 0);
  EXPECT_EQ(State(0).column, 10) << "the current cell advances by the whole text";
  EXPECT_EQ(State(0).LastGlyphWidth, 2);
  State(1).LastGlyphWidth = 1;
  // Empty text on side 1 with (−1, −1) still resets LastGlyphWidth on both sides and leaves the
  // column unchanged.
  mdlBalloon::DrawBalloonText(1, QString(), -1, -1);
  EXPECT_EQ(State(0).LastGlyphWidth, 0);
  EXPECT_EQ(State(1).LastGlyphWidth, 0);
  EXPECT_EQ(State(0).column, 10);
}

TEST_F(BalloonTest, BoldAndColourChangesApplyToTheNextCharacter) {
  plain();
  BalloonWriter(0, u"国"_qs);
  const size_t normal = pixelsOf(image(0), kSakuraText).size();
  mdlBalloon::SetBold(0, true);
  EXPECT_TRUE(State(0).FontBold);
  BalloonWriter(0, u"\\c"_qs);
  BalloonWriter(0, u"国"_qs);
  // Bold is compared by ink: the same glyph covers more pixels.
  EXPECT_GT(pixelsOf(image(0), kSakuraText).size(), normal);
  mdlBalloon::SetBold(0, false);
  mdlBalloon::SetTextColor(0, QColor(210, 32, 32));
  BalloonWriter(0, u"\\c"_qs);
  BalloonWriter(0, u"国"_qs);
  // A colour change alone leaves the glyph's shape unchanged: the pixel count is that of the
  // normal glyph, now in the new colour.
  EXPECT_EQ(pixelsOf(image(0), QColor(210, 32, 32)).size(), normal);
  EXPECT_EQ(pic[0]->foreColor(), QColor(210, 32, 32));
}

TEST_F(BalloonTest, EndMarkAtTheLowerRightOfTheTextArea) {
  mdlBalloon::SetBold(0, true);
  // Drawing the mark turns bold off again.
  mdlBalloon::DrawEndMark(0);
  EXPECT_FALSE(State(0).FontBold);
  const QRect ink = bounds(pixelsOf(image(0), QColor(255, 64, 64)));
  ASSERT_FALSE(ink.isNull());
  EXPECT_TRUE(cellArea(34, 6, 2).adjusted(-1, 0, 1, 0).contains(ink)) << ink.x() << "," << ink.y();
}

TEST(BalloonFonts, SizesFamiliesAndFallback) {
  registerFontSubstitutions();
  mdlBalloon::ResetBalloons();
  mdlFont::FontRecord f;
  f.Size = 18;
  f.NarrowSize = 12;
  mdlBalloon::SetFont(f);
  // Each pixel size is four thirds of the record's size: 18 gives 24, 12 gives 16, and 9 gives 12
  // below.
  EXPECT_EQ(mdlBalloon::BalloonFont(2, false).pixelSize(), 24);
  EXPECT_EQ(mdlBalloon::BalloonFont(1, false).pixelSize(), 16);
  EXPECT_TRUE(mdlBalloon::BalloonFont(1, true).bold());
  EXPECT_EQ(mdlBalloon::BalloonFont(2, false).styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
  EXPECT_EQ(QFontInfo(mdlBalloon::BalloonFont(2, false)).family(), u"IPAGothic"_qs) << "empty name: the balloon's gothic";

  // A known family name resolves through the substitutions. An unknown narrow family makes the
  // narrow font ask for the gothic name instead.
  f.FontName = u"ＭＳ 明朝"_qs;
  f.NarrowFontName = u"No Such Font Anywhere"_qs;
  f.Size = 9;
  f.NarrowSize = 32767;
  mdlBalloon::SetFont(f);
  EXPECT_EQ(QFontInfo(mdlBalloon::BalloonFont(2, false)).family(), u"IPAMincho"_qs);
  EXPECT_EQ(mdlBalloon::BalloonFont(2, false).pixelSize(), 12);
  EXPECT_EQ(mdlBalloon::BalloonFont(1, false).family(), u"ＭＳ ゴシック"_qs);
  EXPECT_LE(mdlBalloon::BalloonFont(1, false).pixelSize(), 512) << "a huge size from a font file stays drawable";
  // A negative size still gives a font of at least one pixel.
  f.NarrowSize = -5;
  mdlBalloon::SetFont(f);
  EXPECT_GE(mdlBalloon::BalloonFont(1, false).pixelSize(), 1);
  mdlBalloon::ResetBalloons();
}

TEST_F(BalloonTest, HostileRunsStayBoundedAndInRange) {
  // Many line breaks before the next character: the balloon is scrolled blank, not for minutes.
  for (int i = 0; i < 40000; ++i) BalloonWriter(0, u"\\n"_qs);
  // The line stops at the largest 16-bit value instead of wrapping.
  EXPECT_EQ(State(0).line, 32767);
  BalloonWriter(0, u"あ"_qs);
  EXPECT_EQ(State(0).line, 6);
  EXPECT_LE(clock.paused, 50u * 10);
  EXPECT_FALSE(pixelsOf(image(0), kSakuraText).empty());

  // Full stops never break: the column stops at the largest 16-bit value.
  BalloonWriter(0, QString(40000, QChar(u'。')));
  EXPECT_EQ(State(0).column, 32767);
  EXPECT_EQ(State(0).line, 6);

  // A grid that makes no sense still ends.
  mdlBalloon::SetGrid(0, -3, -32768);
  BalloonWriter(0, u"い"_qs);
  EXPECT_EQ(State(0).line, -32768);
  mdlBalloon::SetGrid(0, 0, 0);
  // Zero columns leave no room: the character starts a new line two half lines down, costs 2 and
  // does not scroll.
  EXPECT_EQ(BalloonWriter(0, u"う"_qs), 2);
  EXPECT_EQ(State(0).line, -32766) << "no room on the line: a new line, and no scroll";

  // A picture that went away is no longer drawn into.
  pic[1].reset();
  EXPECT_EQ(mdlBalloon::Picture(1), nullptr);
  EXPECT_EQ(write(1, {u"あ"_qs, u"\\e"_qs, u"い"_qs, u"\\c"_qs}), 6);
}

TEST_F(BalloonTest, ShowAsCharStillDrawsTheSame) {
  write(0, {u"表示"_qs, u"\\n"_qs, u"abc"_qs});
  const QImage plainRun = image(0);
  settings([](mdlSettings::SettingsRecord& s) { s.ShowAsChar = true; });
  BalloonWriter(0, u"\\c"_qs);
  write(0, {u"表示"_qs, u"\\n"_qs, u"abc"_qs});
  EXPECT_EQ(image(0), plainRun);
  // The widget's grab includes the one-pixel border set in attach, so it is cut at (1, 1) before
  // comparison.
  EXPECT_EQ(pic[0]->grab().toImage().copy(1, 1, plainRun.width(), plainRun.height()).convertToFormat(plainRun.format()), plainRun);
}

TEST_F(BalloonTest, MixedTextPicture) {
  // Writes a sample mixing full-width, half-width kana and ASCII text, underline, colour, bold and
  // automatic breaks. The images are saved for viewing by eye. Only the red link text is asserted.
  write(0, {u"こんにちは、Pelorin です。"_qs, u"\\n"_qs, u"半角ｶﾅ and ASCII 123"_qs, u"\\n"_qs, u"\\n2"_qs});
  State(0).UnderlineFlag = true;
  mdlBalloon::SetTextColor(0, QColor(210, 32, 32));
  BalloonWriter(0, u"[リンク]"_qs);
  State(0).UnderlineFlag = false;
  mdlBalloon::SetTextColor(0, kSakuraText);
  mdlBalloon::SetBold(0, true);
  BalloonWriter(0, u"太字"_qs);
  mdlBalloon::SetBold(0, false);
  BalloonWriter(0, u"と普通の文字が長く続いて自動的に折り返されます。"_qs);
  write(1, {u"ふーん。"_qs, u"\\n"_qs, u"まあまあやな。"_qs});
  ASSERT_TRUE(pic[0]->savePng(testing_support::outputPath(u"balloon_sakura.png"_qs)));
  ASSERT_TRUE(pic[1]->savePng(testing_support::outputPath(u"balloon_unyu.png"_qs)));
  const QImage shot = pic[0]->grab().toImage();
  // Scaling without smoothing keeps single pixels sharp in the enlarged copy.
  ASSERT_TRUE(shot.scaled(shot.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                  .save(testing_support::outputPath(u"balloon_sakura_x4.png"_qs)));
  EXPECT_FALSE(pixelsOf(image(0), QColor(210, 32, 32)).empty());
}

}  // namespace
