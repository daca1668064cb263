/*
 * Tests frmErrmsg, which shows the text returned by the function it is given. Timer1 fires every
 * 5000 ms. A tick builds the report only while the window is visible, and it replaces the shown
 * text, converted from CRLF to plain line breaks, only when that text has changed. A double click
 * on the text area hides the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "vemmick/frm_errmsg.h"

TEST(FrmErrmsg, RefreshesOnItsTimerAndClosesOnDoubleClick) {
  QString reports = QStringLiteral(" [エラー]:a\r\n");
  // The lambda holds reports by reference, so appending to reports changes what the next tick
  // builds.
  frmErrmsg form([&] { return reports; });
  EXPECT_EQ(form.windowTitle(), QStringLiteral("エラー分析　(文字領域のダブルクリックで閉じます)"));
  EXPECT_EQ(form.Timer1->interval(), 5000);
  EXPECT_TRUE(form.Timer1->isActive());
  form.Form_Load();
  form.show();
  EXPECT_EQ(form.txtErr->toPlainText(), QStringLiteral(" [エラー]:a\n"));
  EXPECT_EQ(form.txtErr->textCursor().position(), 0);

  // An unchanged report keeps the reader's place; a changed one is shown from its start.
  form.txtErr->moveCursor(QTextCursor::End);
  form.Timer1_Timer();
  EXPECT_NE(form.txtErr->textCursor().position(), 0);
  reports += QStringLiteral(" [警　告]:b\r\n");
  form.Timer1_Timer();
  EXPECT_EQ(form.txtErr->toPlainText(), QStringLiteral(" [エラー]:a\n [警　告]:b\n"));
  EXPECT_EQ(form.txtErr->textCursor().position(), 0);

  QTest::mouseDClick(form.txtErr->viewport(), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

TEST(FrmErrmsg, AHiddenWindowBuildsNoReport) {
  int built = 0;
  frmErrmsg form([&] {
    ++built;
    return QStringLiteral(" [注　意]:x\r\n");
  });
  // The window was never shown here, so this tick builds nothing.
  form.Timer1_Timer();
  EXPECT_EQ(built, 0);
  form.show();
  form.Timer1_Timer();
  EXPECT_EQ(built, 1);
  form.hide();
  form.Timer1_Timer();
  EXPECT_EQ(built, 1);
}
