/*
 * Tests mdlSurfaceSheet. LayOut sizes the view and scroll range from the sheet picture.
 * DrawSurfaceSheet loads a ghost's surface file and writes surface numbers and sprite numbers onto
 * it, or draws an empty grid when the file cannot be loaded. FrameAt, DragScrollValue, SpriteAt
 * and SurfaceTestScript map mouse positions, drags and sprites. The SurfaceTestSend fixture then
 * checks that SurfaceTest sends an SSTP SEND request to the mascot window named in a real FMO
 * block. Sheets are plain white, so any other pixel is ink the code drew.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <vector>

#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/platform_support.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"
#include "shared/sstp_client.h"
#include "test_support.h"
#include "vemmick/surface_sheet.h"

using namespace mdlSurfaceSheet;
using mdlChecker::GhostUnderTest;
using testing_support::TempHome;

namespace {

// A ghost whose sheet is a plain white picture of the given size, written by the test.
GhostUnderTest ghostWithSheet(const TempHome& home, int w, int h, std::vector<mdlGhost::SurfaceRow> rows) {
  // RGB32 has no transparency, so every pixel of the saved sheet starts out pure white.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  EXPECT_TRUE(img.save(home.file(QStringLiteral("sheet.png"))));
  GhostUnderTest g;
  g.SurfaceFilePath = home.file(QStringLiteral("sheet.png"));
  g.Surfaces = std::move(rows);
  return g;
}

// Only the colour bits are compared, so the alpha byte of an RGB32 pixel does not matter.
bool white(QRgb c) { return (c & 0xffffff) == 0xffffff; }

// Rows of the rectangle that hold anything but white.
std::vector<int> inkedRows(const QImage& img, const QRect& r) {
  // Each row is recorded once, at its first non-white pixel, so the result is the list of rows
  // that carry ink, top to bottom.
  std::vector<int> rows;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (!white(img.pixel(x, y))) {
        rows.push_back(y);
        break;
      }
  return rows;
}

bool hasColour(const QImage& img, const QRect& r, QColor c) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixelColor(x, y) == c) return true;
  return false;
}

}  // namespace

TEST(SurfaceSheet, ViewAndScrollRangeFollowTheSheet) {
  struct Case {
    QSize sheet;
    int viewWidth, viewHeight, scrollMax;
    bool scroll;
  };
  // The view is the sheet plus 2 pixels of border on each side, and never taller than 388, which
  // is six 64-pixel rows plus 4. Scrolling goes in 32-pixel steps: for 6400 high, (6400 - 384) /
  // 32 = 188. A sheet that fits leaves the scroll range at 0 and the bar disabled.
  const std::vector<Case> cases = {
      {{480, 640}, 484, 388, 8, true},    // ten rows: 256 pixels more than the view, 8 steps
      {{480, 384}, 484, 388, 0, false},   // six rows fit
      {{576, 100}, 580, 104, 0, false},
      {{480, 6400}, 484, 388, 188, true},
  };
  for (const Case& c : cases) {
    SheetView v;
    v.Sheet = QImage(c.sheet, QImage::Format_RGB32);
    LayOut(v);
    EXPECT_EQ(v.ViewWidth, c.viewWidth) << c.sheet.height();
    EXPECT_EQ(v.ViewHeight, c.viewHeight) << c.sheet.height();
    EXPECT_EQ(v.ScrollMax, c.scrollMax) << c.sheet.height();
    EXPECT_EQ(v.ScrollEnabled, c.scroll) << c.sheet.height();
  }
}

TEST(SurfaceSheet, SurfacesStackDownTheirCellAndSpritesAreNumbered) {
  TempHome home;
  // Sprite 0 is used by surfaces 0, 1 and 20; nothing else is labelled with surfaces.
  const GhostUnderTest g = ghostWithSheet(home, 480, 128, {{0, 0}, {1, 0}, {20, 0}});
  const SheetView v = DrawSurfaceSheet(g);
  ASSERT_TRUE(v.PictureLoaded);
  ASSERT_EQ(v.Sheet.size(), QSize(480, 128));
  // Sprite 0 is used by three surfaces, and the slot for it holds 20.
  EXPECT_EQ(v.Measure.SurfaceOfSprite[0], 20);
  v.Sheet.save(testing_support::outputPath(QStringLiteral("vemmick_sheet_labels.png")));

  // The three labels start 4, 16 and 28 pixels below the cell's top; nothing below the third.
  const std::vector<int> rows = inkedRows(v.Sheet, QRect(0, 0, 24, 48));
  ASSERT_FALSE(rows.empty());
  // The labels are stacked 12 pixels apart from the cell's top, so the first inked row sits near 4
  // and the last label ends within one text height below 28.
  EXPECT_GE(rows.front(), 2);
  EXPECT_LE(rows.front(), 6);
  EXPECT_GE(rows.back(), 28);
  EXPECT_LE(rows.back(), 28 + 14);
  for (int y : {16, 28})
    EXPECT_FALSE(inkedRows(v.Sheet, QRect(0, y, 24, 12)).empty()) << y;
  // Cell 1 has no surface: no black label in its upper part.
  EXPECT_TRUE(inkedRows(v.Sheet, QRect(48, 0, 48, 46)).empty());

  // Sprite 7 of a ten-cell row is numbered right-aligned at (7 x 48 + 24, 50) in light green.
  EXPECT_TRUE(hasColour(v.Sheet, QRect(7 * 48 + 24, 50, 24, 14), QColor(128, 255, 128)));
  // The number sits in the right half of the cell near its bottom, so the upper left of the same
  // cell has none of that green.
  EXPECT_FALSE(hasColour(v.Sheet, QRect(7 * 48, 0, 24, 64), QColor(128, 255, 128)));
  // Sprite 17 of the second row.
  EXPECT_TRUE(hasColour(v.Sheet, QRect(7 * 48 + 24, 64 + 50, 24, 14), QColor(128, 255, 128)));
}

TEST(SurfaceSheet, PartialStripAtTheBottomStaysUnlabelled) {
  TempHome home;
  // A 96-wide sheet holds two cells per row; 100 pixels of height give one full 64-pixel row and a
  // 36-pixel strip, and only the full row counts as sprites.
  const GhostUnderTest g = ghostWithSheet(home, 96, 100, {{0, 0}, {10, 1}});
  const SheetView v = DrawSurfaceSheet(g);
  EXPECT_EQ(v.Measure.Sprites, 2);
  // The strip below y 64 is not a cell, so nothing is written into it.
  EXPECT_TRUE(inkedRows(v.Sheet, QRect(0, 64, 96, 36)).empty());
}

TEST(SurfaceSheet, SheetThatCannotLoadIsTheEmptyGrid) {
  GhostUnderTest g;
  // There is no surface file path, so the picture cannot load. Surfaces 0 and 10 point inside the
  // 10 x 6 grid; surface 70 points to sprite 65, outside it.
  g.Surfaces = {{0, 0}, {10, 10}, {70, 65}};
  const SheetView v = DrawSurfaceSheet(g);
  EXPECT_FALSE(v.PictureLoaded);
  ASSERT_EQ(v.Sheet.size(), QSize(480, 384));
  // The empty grid's cells have light blue lines on their left and top edges and blue lines on
  // their right and bottom edges: x 47 and y 63 are the last pixels of cell 0.
  EXPECT_EQ(v.Sheet.pixelColor(0, 30), QColor(0, 128, 255));
  EXPECT_EQ(v.Sheet.pixelColor(20, 64), QColor(0, 128, 255));
  EXPECT_EQ(v.Sheet.pixelColor(47, 30), QColor(0, 0, 255));
  EXPECT_EQ(v.Sheet.pixelColor(20, 63), QColor(0, 0, 255));
  EXPECT_EQ(v.Measure.Sprites, 60);
  // Surface 70 points past the 60 cells of the grid.
  ASSERT_EQ(v.Measure.PictureReport.count(mdlChecker::kWarning), 1);
  EXPECT_EQ(v.Measure.PictureReport.Lines[0].Message, QStringLiteral("存在しないスプライトIDです。SpriteID=65。"));
  v.Sheet.save(testing_support::outputPath(QStringLiteral("vemmick_empty_grid.png")));
}

TEST(SurfaceSheet, FrameFollowsTheCellUnderTheMouse) {
  struct Case {
    int x, y, scroll;
    int left, right, top, bottom;
  };
  // Cells are 48 x 64 and found by floor division. A line sits 2 pixels before the cell and 1 past
  // its end: for x 100, cell column 2 starts at 96, giving lines at 94 and 96 + 48 + 1 = 145. The
  // scroll value adds 32 pixels per step to y before the row is found. For negative coordinates,
  // floor(-49 / 48) = -2, so the lines land at -98 and -47, wholly left of the picture.
  const std::vector<Case> cases = {
      {10, 10, 0, -2, 49, -2, 65},
      {100, 70, 0, 94, 145, 62, 129},
      {100, 70, 2, 94, 145, 126, 193},     // 64 pixels scrolled: one row further down
      {-49, -65, 0, -98, -47, -130, -63},  // parked outside the picture
  };
  for (const Case& c : cases) {
    const FrameLines f = FrameAt(c.x, c.y, c.scroll, QSize(480, 640));
    EXPECT_EQ(f.line[0], QLine(c.left, 0, c.left, 640)) << c.x << "," << c.y;
    EXPECT_EQ(f.line[1], QLine(c.right, 0, c.right, 640)) << c.x << "," << c.y;
    EXPECT_EQ(f.line[2], QLine(0, c.top, 480, c.top)) << c.x << "," << c.y;
    EXPECT_EQ(f.line[3], QLine(0, c.bottom, 480, c.bottom)) << c.x << "," << c.y;
  }
}

TEST(SurfaceSheet, DragScrollsOneStepPerEightPixels) {
  struct Case {
    int value, fromY, y, expected;
  };
  // The new value is the start value plus floor((fromY - y) / 8), clamped to the given minimum and
  // maximum: 7 + 100 / 8 = 19 is held at 8, and 1 - 200 / 8 = -24 is held at 0.
  const std::vector<Case> cases = {
      {0, 200, 184, 2},   // up 16 pixels: two steps
      {0, 200, 193, 0},   // up 7: nothing yet
      {5, 200, 201, 4},   // down 1: floor of -1/8 is -1
      {7, 200, 100, 8},   // held at the maximum
      {1, 100, 300, 0},   // held at the minimum
  };
  for (const Case& c : cases) EXPECT_EQ(DragScrollValue(c.value, c.fromY, c.y, 0, 8), c.expected) << c.fromY - c.y;
}

TEST(SurfaceSheet, SpriteUnderARightClick) {
  // The index is row x cells per row + column. For (100, 70) at scroll 0 that is row 1, column 2,
  // 480 / 48 = 10 per row, so 12. Scroll 2 adds 64 pixels, so y 134 gives row 2, and the index is
  // 22.
  EXPECT_EQ(SpriteAt(10, 10, 0, 480), 0);
  EXPECT_EQ(SpriteAt(100, 70, 0, 480), 12);
  EXPECT_EQ(SpriteAt(100, 70, 2, 480), 22);
  EXPECT_EQ(SpriteAt(50, 10, 0, 30), 1);  // a sheet narrower than a cell has no rows to count
}

TEST(SurfaceSheet, TestScripts) {
  // -2 marks a sprite without a surface and gets the fixed "undefined" script. A real surface
  // hides both scopes with \s[-1] and then shows it on \h with its number in full-width digits.
  EXPECT_EQ(SurfaceTestScript(-2), QStringLiteral("\\u\\s[10]\\h\\s[0]\\w2\\サーフィス未定義。\\w8\\w8\\e"));
  EXPECT_EQ(SurfaceTestScript(20), QStringLiteral("\\u\\s[-1]\\h\\s[-1]\\w2\\s[20]サーフィス２０♪\\w8\\w8\\e"));
  EXPECT_EQ(SurfaceTestScript(0), QStringLiteral("\\u\\s[-1]\\h\\s[-1]\\w2\\s[0]サーフィス０♪\\w8\\w8\\e"));
}

namespace {

void writeBlock(const QByteArray& text) {
  // The shared block is opened, or created when none exists yet, and the entries are written from
  // offset 0 in the block's text encoding.
  platform::FmoBlock b = platform::FmoBlock::open(QStringLiteral("Sakura"), platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock);
  ASSERT_TRUE(b.isOpen());
  ASSERT_TRUE(b.write(0, fmoText::encodeBytes(text)));
}

QByteArray entryLines(const QString& id, platform::WindowHandle hwnd, const QString& name, const QString& kero) {
  // Each entry has three lines: hwnd, name and keroname, each as the id, a dot, the key, byte 0x01
  // and the value, ending in CR LF. The result is in code page 932.
  return platform::toCp932(id + ".hwnd\x01" + QString::number(hwnd) + "\r\n" + id + ".name\x01" + name + "\r\n" + id +
                           ".keroname\x01" + kero + "\r\n");
}

// Two mascot windows of this process announced in a real FMO block, and the checker's window.
class SurfaceTestSend : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are the same client options the main window sets in Form_Load.
    mdlSstpClient::SetClientOptions({1045, QString(), false, true});
    for (auto& w : mascots_) {
      w = std::make_unique<platform::WindowEndpoint>();
      ASSERT_TRUE(w->isOpen());
      const platform::WindowHandle self = w->handle();
      // Each mascot window records what it receives together with its own handle, so a test can
      // tell which window got the request.
      w->setHandler([this, self](const platform::WindowMessage& m) -> int64_t {
        received_.push_back({self, m.payload});
        return 1;
      });
    }
    mdlSstpClient::SetClientWindow(client_.handle());
  }
  void TearDown() override {
    mdlSstpClient::SetClientOptions({});
    mdlSstpClient::SetClientWindow(0);
  }
  struct Received {
    platform::WindowHandle window;
    QByteArray payload;
  };
  // The runtime folder is declared before the windows, so it is built before them and destroyed
  // after them.
  platform_testing::RuntimeDir runtime_;
  std::unique_ptr<platform::WindowEndpoint> mascots_[2];
  platform::WindowEndpoint client_;
  std::vector<Received> received_;
};

}  // namespace

TEST_F(SurfaceTestSend, SendsTheSurfaceToTheGhostPair) {
  writeBlock(entryLines(QStringLiteral("a"), mascots_[0]->handle(), QStringLiteral("まゆら"), QStringLiteral("ゆうき")) +
             entryLines(QStringLiteral("b"), mascots_[1]->handle(), QStringLiteral("さくら"), QStringLiteral("うにゅう")));
  // 8193 slots cover sprites 0 to 8192. All of them start at -2 (no surface), except sprite 3,
  // which is given surface 20.
  std::vector<int16_t> surfaceOfSprite(8193, -2);
  surfaceOfSprite[3] = 20;
  // The pair "さくら,うにゅう" matches entry b by its sakura name, so only the second mascot receives the
  // request.
  ASSERT_TRUE(SurfaceTest(3, surfaceOfSprite, QStringLiteral("さくら,うにゅう")));
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].window, mascots_[1]->handle());
  const QByteArray& p = received_[0].payload;
  // The request is sent with a closing NUL, which is dropped before decoding.
  ASSERT_TRUE(p.endsWith('\0'));
  const QString text = platform::fromCp932(p.chopped(1));
  EXPECT_EQ(text, QStringLiteral("SEND SSTP/1.4\r\nSender: Vemmick:サーフィステスト\r\nIfGhost: さくら,うにゅう\r\n"
                                 "AsGhost: さくら,うにゅう\r\nX-Bottle-IfGhost: さくら\r\n"
                                 "Script: \\u\\s[-1]\\h\\s[-1]\\w2\\s[20]サーフィス２０♪\\w8\\w8\\e\r\nHWnd: ") +
                      QString::number(client_.handle()) + QStringLiteral("\r\nOption: notranslate\r\nCharset: Shift_JIS\r\n"));

  // A sprite without surfaces says so; an unknown pair goes to the first entry.
  received_.clear();
  // No entry has the sakura name 誰か, so entry a, the first one, receives the request. Sprite 4
  // still holds -2, so it gets the undefined script.
  ASSERT_TRUE(SurfaceTest(4, surfaceOfSprite, QStringLiteral("誰か,知らない")));
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].window, mascots_[0]->handle());
  EXPECT_TRUE(platform::fromCp932(received_[0].payload).contains(QStringLiteral("Script: \\u\\s[10]\\h\\s[0]\\w2\\サーフィス未定義。\\w8\\w8\\e\r\n")));

  // Beyond sprite 8192 nothing happens.
  received_.clear();
  // Index 8193 is past the end of the table; the call returns false and sends nothing.
  EXPECT_FALSE(SurfaceTest(8193, surfaceOfSprite, QStringLiteral("さくら,うにゅう")));
  EXPECT_TRUE(received_.empty());
}

TEST_F(SurfaceTestSend, NothingIsSentWithoutARunningGhost) {
  std::vector<int16_t> surfaceOfSprite(8193, -2);
  // No FMO block was written in this test, so there is no window to send to and SurfaceTest
  // reports failure.
  EXPECT_FALSE(SurfaceTest(0, surfaceOfSprite, QStringLiteral("さくら,うにゅう")));
  EXPECT_TRUE(received_.empty());
}
