/*
 * Drives Pausel's main window, frmMain, through its buttons and text boxes with QTest. Before each
 * test the fixture shows the window and makes it active, because the focus checks only hold in the
 * active window. The tests cover the starting captions, converting one sentence with paste and
 * copy through the clipboard, reading a wait box that holds no number, converting many lines where
 * only timed lines change, and the two select-all buttons.
 */
#include "pausel/frm_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "test_support.h"

namespace {

class PauselWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    w.show();
    // Waiting for exposure keeps later clicks and focus checks from running before the window is
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
  }
  frmMain w;
};

TEST_F(PauselWindow, StartsWithItsCaptions) {
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Pausel"));
  EXPECT_EQ(w.Frame2->title(), QStringLiteral("単文変換"));
  EXPECT_EQ(w.Frame3->title(), QStringLiteral("複文変換"));
  EXPECT_EQ(w.Frame1->title(), QStringLiteral("設定"));
  EXPECT_EQ(w.txtIn->text(), QStringLiteral("単文入力欄"));
  EXPECT_EQ(w.txtOut->text(), QStringLiteral("単文出力欄"));
  EXPECT_EQ(w.txtInAll->toPlainText(), QStringLiteral("複文入力欄"));
  EXPECT_EQ(w.txtOutAll->toPlainText(), QStringLiteral("複文出力欄\n"));
  EXPECT_EQ(w.txtWaitPerChr->text(), QStringLiteral("50"));
  EXPECT_EQ(w.Label1->text(), QStringLiteral("変換後の１文字の長さ＝"));
  EXPECT_EQ(w.Command1[0]->text(), QStringLiteral("全選択"));
  // Saves a screenshot of the starting window as a test output.
  w.grab().save(testing_support::outputPath("pausel_window.png"));
}

TEST_F(PauselWindow, OneSentenceFromTheClipboardAndBack) {
  QApplication::clipboard()->setText(QStringLiteral("ab\r\ncd\ne"));
  QTest::mouseClick(w.cmdInPaste, Qt::LeftButton);
  // Both CRLF and LF line ends become a full-width space, so the sentence box holds a single line.
  EXPECT_EQ(w.txtIn->text(), QStringLiteral("ab　cd　e"));
  EXPECT_EQ(w.txtIn->selectedText(), w.txtIn->text());
  EXPECT_TRUE(w.txtIn->hasFocus());
  EXPECT_TRUE(w.txtOut->text().isEmpty());

  // The blanks around the text are dropped, and "100ms" is cut back to its leading number, which
  // is written back into the box.
  w.txtIn->setText(QStringLiteral("  ab\\w2c "));
  w.txtWaitPerChr->setText(QStringLiteral("100ms"));
  QTest::mouseClick(w.cmdSentenceTrans, Qt::LeftButton);
  EXPECT_EQ(w.txtWaitPerChr->text(), QStringLiteral("100"));
  EXPECT_EQ(w.txtOut->text(), QStringLiteral("\\_qa\\_w[100]b\\_w[100]c\\e"));

  QTest::mouseClick(w.cmdOutCopy, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\\_qa\\_w[100]b\\_w[100]c\\e"));
  EXPECT_EQ(w.txtOut->selectedText(), w.txtOut->text());
  EXPECT_TRUE(w.txtOut->hasFocus());
}

TEST_F(PauselWindow, WaitBoxWithoutANumberCountsAsZero) {
  w.txtIn->setText(QStringLiteral("abc\\w2d"));
  w.txtWaitPerChr->setText(QStringLiteral("abc"));
  // Calls the click handler directly instead of clicking the button; the result must be the same
  // as a click.
  w.cmdSentenceTrans_Click();
  EXPECT_EQ(w.txtWaitPerChr->text(), QStringLiteral("0"));
  EXPECT_EQ(w.txtOut->text(), QStringLiteral("\\_qabc\\_w[250]d\\e"));
}

TEST_F(PauselWindow, ManyLinesConvertOnlyTimedLines) {
  // The last line has no line end, yet the output adds one. The line with blanks before its time
  // tag stays unchanged, and "-" halves a wait of 25 to 12.
  w.txtInAll->setPlainText(QStringLiteral("title=うた\n[00:01:00]あい\n  [00:02:00]う\n\n[00:03:00]か-き"));
  w.txtWaitPerChr->setText(QStringLiteral("25"));
  QTest::mouseClick(w.cmdSentenceTrans_all, Qt::LeftButton);
  EXPECT_EQ(w.txtOutAll->toPlainText(), QStringLiteral("title=うた\n"
                                                       "[00:01:00]\\_qあ\\_w[25]い\\e\n"
                                                       "  [00:02:00]う\n"
                                                       "\n"
                                                       "[00:03:00]\\_qか\\_w[12]き\\e\n"));
  // Compares lengths, because selectedText uses paragraph separators where toPlainText has
  // newlines.
  EXPECT_EQ(w.txtOutAll->textCursor().selectedText().size(), w.txtOutAll->toPlainText().size());
  EXPECT_TRUE(w.txtOutAll->hasFocus());
  // A second run replaces the result instead of adding to it.
  w.cmdSentenceTrans_all_Click();
  EXPECT_EQ(w.txtOutAll->toPlainText().count(QStringLiteral("title=")), 1);
}

TEST_F(PauselWindow, SelectAllButtons) {
  w.txtInAll->setPlainText(QStringLiteral("x\ny"));
  // Command1[0] selects all of the many-lines input and Command1[1] selects all of the many-lines
  // output, each also taking focus.
  QTest::mouseClick(w.Command1[0], Qt::LeftButton);
  EXPECT_TRUE(w.txtInAll->hasFocus());
  // QTextCursor::selectedText reports a line break as U+2029, not "\n".
  EXPECT_EQ(w.txtInAll->textCursor().selectedText(), QStringLiteral("x\u2029y"));
  QTest::mouseClick(w.Command1[1], Qt::LeftButton);
  EXPECT_TRUE(w.txtOutAll->hasFocus());
  EXPECT_TRUE(w.txtOutAll->textCursor().hasSelection());
}

}  // namespace
