/*
 * Tests the log window in two parts. The first drives the geometry helpers logWindowFrame and
 * boxPosition through tables of cases. The second uses a fixture that fills the shared log buffer
 * through accepted SSTP requests on a controlled clock. It then opens frmLog beside a plain widget
 * that acts as the main window, and checks the captions, the switching of rendering styles, the
 * rebuild on new requests, the jump button, the small mode and single-instance opening. The log
 * buffer's style, entries and open flag are global, so TearDown resets them after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <memory>

#include "pelorin/log/frm_log.h"
#include "pelorin/log/log_buf.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "sstp_test_support.h"
#include "test_support.h"

namespace {

// The log buffer joins lines with CR LF, while the text box reports plain LF; asShown converts
// between the two.
const QString NL = QStringLiteral("\r\n");

TEST(LogWindowFrame, BesideTheMainWindow) {
  // At 15 twips per pixel the frame is 420 wide (6300 twips). It sits 30 from the top with 60
  // taken off the height, so a 1080-high area gives 30 and 1020.
  const QRect screen(0, 0, 1920, 1080);
  // An area offset by 24 moves the top to 54 (24 + 30) and the height to 716 (776 - 60). A main
  // window at x 100 lies left of the area's centre at 640, so the log goes right: 1280 - 416 - 8 =
  // 856.
  const QRect shifted(0, 24, 1280, 776);
  struct Case {
    QRect screen;
    QPoint mainCentre;
    bool small;
    int tpp;
    // Small mode is 2400 twips high, which is 160 at 15 twips per pixel and 200 at 12. At 12 the
    // width becomes 6300 / 12 = 525. The 2000-twip floor gives 133 at 15, which beats the 150 - 60
    // = 90 left by a low screen.
    QRect expected;
  } cases[] = {
      {screen, {1500, 500}, false, 15, {8, 30, 420, 1020}},
      {screen, {960, 100}, false, 15, {8, 30, 420, 1020}},   // the centre itself counts as right
      {screen, {959, 100}, false, 15, {1496, 30, 420, 1020}},  // 1920 - 6250 twips - 8
      {screen, {1500, 500}, true, 15, {8, 30, 420, 160}},
      {shifted, {100, 100}, false, 15, {856, 54, 420, 716}},
      {QRect(0, 0, 640, 150), {600, 0}, false, 15, {8, 30, 420, 133}},  // never below 2000 twips
      {screen, {1500, 500}, true, 12, {8, 30, 525, 200}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(logWin::logWindowFrame(c.screen, c.mainCentre, c.small, c.tpp, c.tpp), c.expected) << c.mainCentre.x() << " " << c.tpp;
}

// Maps a position in the CR LF text to the box, where each line break is one character. In
// "ab\r\ncd\r\n\r\ne", position 10 has passed three breaks, so 10 - 3 = 7. Positions past the end
// clamp to 8, and negative ones clamp to 0.
TEST(LogWindowFrame, BoxPositionsCountLineBreaksOnce) {
  const QString text = QStringLiteral("ab\r\ncd\r\n\r\ne");
  struct Case {
    int position, expected;
  } cases[] = {{0, 0}, {2, 2}, {4, 3}, {6, 5}, {10, 7}, {11, 8}, {99, 8}, {-3, 0}};
  for (const Case& c : cases) EXPECT_EQ(logWin::boxPosition(text, c.position), c.expected) << c.position;
}

class LogWindow : public sstp_testing::SstpFixture {
 protected:
  // The main window is placed at the right edge of the available area, so its centre lies right of
  // the area's centre and the log opens at the left edge.
  void SetUp() override {
    SstpFixture::SetUp();
    mdlLogBuf::Install();
    area = QGuiApplication::primaryScreen()->availableGeometry();
    mainWindow = std::make_unique<QWidget>();
    mainWindow->setGeometry(area.right() - 260, area.top() + 200, 240, 160);
  }
  // The form is a child of mainWindow, so it must be deleted first. Otherwise the parent would
  // delete it and the form's unique_ptr would delete it again.
  void TearDown() override {
    form.reset();
    mainWindow.reset();
    mdlLogBuf::ClearLog();
    mdlLogBuf::SetLogStyle(mdlLogBuf::kStyleTalk);
    mdlLogBuf::SetLogWindowOpen(false);
    SstpFixture::TearDown();
  }

  // Each request must be answered with 200 OK, which also writes it into the log. The queue is
  // then drained so that no script is left waiting into the next request or test.
  void send(const QString& script, const QString& sender, const QString& ifGhost) {
    const QString text = sstp_testing::request({QStringLiteral("SEND SSTP/1.4"), QStringLiteral("Sender: ") + sender,
                                                QStringLiteral("IfGhost: ") + ifGhost, QStringLiteral("Script: ") + script});
    ASSERT_EQ(mdlSSTP::DoScriptRequest(text), QStringLiteral("SSTP/1.4 200 OK\r\n"));
    while (queue.HasPendingScript()) queue.PopScriptRequest();
  }

  // Three entries at different clock times, with a ghost pair, no IfGhost and a wildcard as
  // IfGhost, so every style has headers and several lines to render.
  void fillLog() {
    clock.time = QDateTime(QDate(2024, 3, 9), QTime(7, 5, 3));
    send(QStringLiteral(u"\\h\\s[0]おはようございます。\\w8\\n\\n%username、今日もいい天気ですね。\\u\\s[10]せやな。\\e"),
         QStringLiteral("SSTP Bottle/1.2"), QStringLiteral(u"霧島キリ,ぽこ"));
    clock.time = QDateTime(QDate(2024, 3, 9), QTime(12, 0, 0));
    send(QStringLiteral(u"\\h\\s[5]正午をお知らせします。\\_s\\n二人でお昼にしましょう！\\_s\\e"), QStringLiteral("(Clock)"), QString());
    clock.time = QDateTime(QDate(2024, 3, 9), QTime(21, 47, 12));
    send(QStringLiteral(u"\\u\\s[10]長い話やで。\\h\\s[0]はい、聞きます。この文はとても長いので、一行には収まらずに次の行へ折り返されることになるでしょう。\\e"),
         QStringLiteral("Melodane"), QStringLiteral("*"));
  }

  // Reuses an existing form, so a second open shows the same window. The waits make sure the frame
  // geometry and caret are read from a window that is actually shown.
  frmLog* open() {
    if (!form) form = std::make_unique<frmLog>(mainWindow.get());
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form.get();
  }

  int caret() const { return form->txtLog->textCursor().position(); }
  // characterCount includes the document's closing paragraph separator, so the last caret position
  // is one less.
  int textEnd() const { return form->txtLog->document()->characterCount() - 1; }
  QString shown() const { return form->txtLog->toPlainText(); }
  static QString asShown(QString text) { return text.replace(NL, QStringLiteral("\n")); }

  QRect area;
  std::unique_ptr<QWidget> mainWindow;
  std::unique_ptr<frmLog> form;
};

TEST_F(LogWindow, LoadsInTalkFormBesideTheMainWindow) {
  fillLog();
  // The script style chosen here must not survive loading; opening always switches to the talk
  // form.
  mdlLogBuf::SetLogStyle(mdlLogBuf::kStyleScript);
  open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("PL-Log"));
  const char16_t* captions[] = {u"SC", u"TK", u"HD"};
  const char16_t* tips[] = {u"スクリプト形式", u"トーク形式", u"ヘッダ付トーク形式"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(form->optHeader[i]->text(), QString::fromUtf16(captions[i]));
    EXPECT_EQ(form->optHeader[i]->toolTip(), QString::fromUtf16(tips[i]));
    EXPECT_EQ(form->optHeader[i]->isChecked(), i == 1);
  }
  EXPECT_EQ(form->cmdJumpLast->toolTip(), QStringLiteral(u"ログの末尾へ"));
  EXPECT_EQ(form->chkMin->text(), QStringLiteral(u"◆"));
  EXPECT_EQ(form->chkMin->toolTip(), QStringLiteral(u"ウインドウ縮小・拡大"));
  EXPECT_FALSE(form->chkMin->isChecked());
  EXPECT_EQ(form->cmdClose->toolTip(), QStringLiteral(u"閉じる"));

  EXPECT_EQ(mdlLogBuf::LogStyle(), mdlLogBuf::kStyleTalk);
  EXPECT_TRUE(mdlLogBuf::LogWindowOpen());
  const mdlLogBuf::LogText t = mdlLogBuf::BuildLogText();
  EXPECT_EQ(shown(), asShown(t.text));
  EXPECT_EQ(form->NewestStart, t.NewestStart);
  // The caret is put at the start of the newest entry, converted from a log-text position into a
  // box position.
  EXPECT_EQ(caret(), logWin::boxPosition(t.text, t.NewestStart));
  EXPECT_TRUE(shown().mid(caret()).contains(QStringLiteral(u"長い話やで。")));

  // The main window stands right of the centre, so the log opens at the left edge.
  EXPECT_EQ(form->frameGeometry(), QRect(area.left() + 8, area.top() + 30, 420, area.height() - 60));
  form->grab().save(testing_support::outputPath(QStringLiteral("log_window_tk.png")));
}

TEST_F(LogWindow, OpensAtTheRightWhenTheMainWindowIsLeft) {
  mainWindow->move(area.left() + 10, area.top() + 10);
  open();
  // 416 is the 6250-twip offset at 15 twips per pixel, as in the frame table above.
  EXPECT_EQ(form->frameGeometry().left(), area.left() + area.width() - 416 - 8);
  EXPECT_EQ(shown(), QString());
}

TEST_F(LogWindow, OptionButtonsSwitchTheRendering) {
  fillLog();
  open();
  struct Case {
    int button;
    int16_t style;
    const char* shot;
  } cases[] = {{0, 0, "log_window_sc.png"}, {2, 2, "log_window_hd.png"}, {1, 1, "log_window_tk.png"}};
  for (const Case& c : cases) {
    QTest::mouseClick(form->optHeader[c.button], Qt::LeftButton);
    EXPECT_TRUE(form->optHeader[c.button]->isChecked());
    EXPECT_EQ(mdlLogBuf::LogStyle(), c.style);
    const mdlLogBuf::LogText t = mdlLogBuf::BuildLogText();
    EXPECT_EQ(shown(), asShown(t.text)) << c.style;
    EXPECT_EQ(caret(), logWin::boxPosition(t.text, t.NewestStart)) << c.style;
    form->grab().save(testing_support::outputPath(QString::fromLatin1(c.shot)));
  }
  QTest::mouseClick(form->optHeader[0], Qt::LeftButton);
  // The script form shows each script with its tags as received.
  EXPECT_TRUE(shown().contains(QStringLiteral(u"\\h\\s[5]正午をお知らせします。\\_s\\n二人でお昼にしましょう！\\_s\\e")));
  QTest::mouseClick(form->optHeader[2], Qt::LeftButton);
  // The header form prints the sender, and lists the ghost names from IfGhost joined by an
  // ampersand.
  EXPECT_TRUE(shown().contains(QStringLiteral(u"　　│ Sender : Melodane")));
  EXPECT_TRUE(shown().contains(QStringLiteral(u"　　│ Ghost  : 霧島キリ & ぽこ")));
}

TEST_F(LogWindow, AcceptedRequestsRebuildTheOpenWindowOnly) {
  open();
  // A bare CR inside a script does not throw the caret off the newest entry.
  send(QStringLiteral(u"一つ目\r半端な改行"), QStringLiteral("a"), QString());
  EXPECT_TRUE(shown().contains(QStringLiteral(u"一つ目")));
  // Own talk goes through the queue but is not written to the log, so the next rebuild must not
  // show it.
  queue.PushOwnTalk(QStringLiteral(u"独り言"));
  send(QStringLiteral(u"二つ目"), QStringLiteral("b"), QString());
  EXPECT_FALSE(shown().contains(QStringLiteral(u"独り言")));
  EXPECT_EQ(caret(), logWin::boxPosition(mdlLogBuf::BuildLogText().text, mdlLogBuf::BuildLogText().NewestStart));
  // The newest entry begins on a new line with a rule character, so the caret lands just before
  // it.
  EXPECT_TRUE(shown().mid(caret()).startsWith(QStringLiteral(u"\n─")));

  QTest::mouseClick(form->cmdClose, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(mdlLogBuf::LogWindowOpen());
  // With the window closed the text box is not rebuilt, but the log still counts the entry, which
  // makes three.
  send(QStringLiteral(u"三つ目"), QStringLiteral("c"), QString());
  EXPECT_FALSE(shown().contains(QStringLiteral(u"三つ目")));
  EXPECT_EQ(mdlLogBuf::LogCount(), 3);

  // Loading again shows everything, in the talk form whatever was chosen before.
  QTest::mouseClick(form->optHeader[2], Qt::LeftButton);
  form->close();
  open();
  EXPECT_TRUE(form->optHeader[1]->isChecked());
  EXPECT_EQ(mdlLogBuf::LogStyle(), mdlLogBuf::kStyleTalk);
  EXPECT_TRUE(shown().contains(QStringLiteral(u"三つ目")));
}

// The caret starts at the newest entry, which must lie before the end for the toggle to be seen.
// The first click goes to the end and the second returns to the newest entry.
TEST_F(LogWindow, JumpButtonTogglesBetweenNewestAndEnd) {
  fillLog();
  open();
  const mdlLogBuf::LogText t = mdlLogBuf::BuildLogText();
  const int newest = logWin::boxPosition(t.text, t.NewestStart);
  ASSERT_LT(newest, textEnd());
  ASSERT_EQ(caret(), newest);
  QTest::mouseClick(form->cmdJumpLast, Qt::LeftButton);
  EXPECT_EQ(caret(), textEnd());
  QTest::mouseClick(form->cmdJumpLast, Qt::LeftButton);
  EXPECT_EQ(caret(), newest);
  // From anywhere else it goes to the end.
  QTextCursor c = form->txtLog->textCursor();
  c.setPosition(3);
  form->txtLog->setTextCursor(c);
  QTest::mouseClick(form->cmdJumpLast, Qt::LeftButton);
  EXPECT_EQ(caret(), textEnd());
}

// With nothing logged, the newest entry and the end are both 0, so the jump leaves the caret
// there.
TEST_F(LogWindow, JumpButtonWithAnEmptyLogStaysAtTheEnd) {
  open();
  QTest::mouseClick(form->cmdJumpLast, Qt::LeftButton);
  EXPECT_EQ(caret(), 0);
}

TEST_F(LogWindow, SmallAndFullHeight) {
  fillLog();
  open();
  QTest::mouseClick(form->chkMin, Qt::LeftButton);
  EXPECT_TRUE(form->chkMin->isChecked());
  // Small mode keeps the 420 width and sets the height to 160; unchecking restores the area's
  // height minus 60.
  EXPECT_EQ(form->frameGeometry().height(), 160);
  EXPECT_EQ(form->frameGeometry().width(), 420);
  EXPECT_EQ(shown(), asShown(mdlLogBuf::BuildLogText().text));
  form->grab().save(testing_support::outputPath(QStringLiteral("log_window_small.png")));
  QTest::mouseClick(form->chkMin, Qt::LeftButton);
  EXPECT_EQ(form->frameGeometry().height(), area.height() - 60);
  // The width cannot be changed; the height not below 2000 twips.
  form->resize(900, 40);
  EXPECT_EQ(form->frameGeometry().width(), 420);
  // 133 pixels is the 2000-twip floor at 15 twips per pixel.
  EXPECT_GE(form->frameGeometry().height(), 133);
}

TEST_F(LogWindow, ShowLogWindowKeepsOneWindow) {
  fillLog();
  // A second call must return the same instance, already loaded and parented to the main window,
  // rather than a new window.
  frmLog* first = logWin::ShowLogWindow(mainWindow.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
  frmLog* second = logWin::ShowLogWindow(mainWindow.get());
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->Loaded());
  EXPECT_EQ(first->parentWidget(), mainWindow.get());
  first->close();
  EXPECT_FALSE(mdlLogBuf::LogWindowOpen());
  // Deleted with the main window in TearDown.
}

}  // namespace
