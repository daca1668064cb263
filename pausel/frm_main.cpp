/*
 * Builds Pausel's window: a pair of line edits for one sentence, a pair of plain text boxes for a
 * lyrics file, and a box for the milliseconds per character. Each convert button first normalises
 * the wait box, writing the number as read back into it. It then runs FormatWaits on the single
 * sentence, or FormatLine on each line of the multi-line input. The paste and copy buttons move
 * text through the system clipboard, and the two select-all buttons share one handler, told apart
 * by index.
 */
#include "frm_main.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "pausel/format_waits.h"
#include "pausel/pausel_icon.h"
#include "platform/clock.h"
#include "shared/text.h"

namespace {

// Turns a null-terminated UTF-16 literal into a QString, for the Japanese captions.
QString u16(const char16_t* s) { return QString::fromUtf16(s); }

// Repainting after every line shows the result growing; more often than this only costs time.
constexpr uint32_t kRepaintEveryMs = 30;

}  // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Pausel"));
  setWindowIcon(PauselIcon());
  auto* root = new QVBoxLayout(this);

  Frame2 = new QGroupBox(u16(u"単文変換"), this);
  auto* single = new QGridLayout(Frame2);
  txtIn = new QLineEdit(u16(u"単文入力欄"), Frame2);
  txtOut = new QLineEdit(u16(u"単文出力欄"), Frame2);
  cmdInPaste = new QPushButton(u16(u"入力欄へコピー"), Frame2);
  cmdOutCopy = new QPushButton(u16(u"出力欄からコピー"), Frame2);
  cmdSentenceTrans = new QPushButton(u16(u"単文変換"), Frame2);
  single->addWidget(txtIn, 0, 0);
  single->addWidget(cmdInPaste, 0, 1);
  single->addWidget(cmdSentenceTrans, 1, 0, 1, 2, Qt::AlignHCenter);
  single->addWidget(txtOut, 2, 0);
  single->addWidget(cmdOutCopy, 2, 1);
  root->addWidget(Frame2);

  Frame3 = new QGroupBox(u16(u"複文変換"), this);
  auto* many = new QGridLayout(Frame3);
  txtInAll = new QPlainTextEdit(u16(u"複文入力欄"), Frame3);
  txtOutAll = new QPlainTextEdit(u16(u"複文出力欄") + QLatin1Char('\n'), Frame3);
  for (QPlainTextEdit* box : {txtInAll, txtOutAll}) box->setLineWrapMode(QPlainTextEdit::NoWrap);
  cmdSentenceTrans_all = new QPushButton(u16(u"複文変換"), Frame3);
  for (int i = 0; i < 2; ++i) {
    Command1[i] = new QPushButton(u16(u"全選択"), Frame3);
    // The index is captured by value, so each button passes its own: 0 for the input box, 1 for
    // the output box.
    connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
  }
  Label2 = new QLabel(u16(u"※複文変換で変換されるのは、歌詞タグ（[xx:xx:xx]）で始まる行のみです。"), Frame3);
  Label2->setWordWrap(true);
  many->addWidget(txtInAll, 0, 0);
  many->addWidget(txtOutAll, 0, 2);
  many->addWidget(cmdSentenceTrans_all, 0, 1, Qt::AlignVCenter);
  many->addWidget(Command1[0], 1, 0, Qt::AlignLeft);
  many->addWidget(Command1[1], 1, 2, Qt::AlignLeft);
  many->addWidget(Label2, 2, 0, 1, 3);
  many->setColumnStretch(0, 1);
  many->setColumnStretch(2, 1);
  root->addWidget(Frame3, 1);

  Frame1 = new QGroupBox(u16(u"設定"), this);
  auto* settings = new QHBoxLayout(Frame1);
  Label1 = new QLabel(u16(u"変換後の１文字の長さ＝"), Frame1);
  txtWaitPerChr = new QLineEdit(QStringLiteral("50"), Frame1);
  txtWaitPerChr->setMaximumWidth(80);
  settings->addWidget(Label1);
  settings->addWidget(txtWaitPerChr);
  settings->addStretch(1);
  root->addWidget(Frame1);

  connect(cmdInPaste, &QPushButton::clicked, this, &frmMain::cmdInPaste_Click);
  connect(cmdOutCopy, &QPushButton::clicked, this, &frmMain::cmdOutCopy_Click);
  connect(cmdSentenceTrans, &QPushButton::clicked, this, &frmMain::cmdSentenceTrans_Click);
  connect(cmdSentenceTrans_all, &QPushButton::clicked, this, &frmMain::cmdSentenceTrans_all_Click);
  resize(720, 520);
}

// Returns the rounded wait and shows the number as it was read, so "12abc" becomes "12" in the
// box.
int32_t frmMain::normaliseWaitBox() {
  const mdlFunc::WaitBox box = mdlFunc::NormaliseWaitBox(txtWaitPerChr->text());
  txtWaitPerChr->setText(box.text);
  return box.W;
}

void frmMain::cmdInPaste_Click() {
  QString t = QApplication::clipboard()->text();
  // Text copied on this desktop breaks its lines with LF alone; every kind joins the same way.
  t.replace(QLatin1String("\r\n"), u16(u"　"));
  t.replace(QLatin1Char('\r'), u'　');
  t.replace(QLatin1Char('\n'), u'　');
  txtIn->setText(t);
  txtIn->selectAll();
  txtIn->setFocus();
  // The old result is cleared so that it is not taken for the result of the newly pasted text.
  txtOut->clear();
}

void frmMain::cmdOutCopy_Click() {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(txtOut->text());
  txtOut->selectAll();
  txtOut->setFocus();
}

void frmMain::cmdSentenceTrans_Click() {
  const int32_t W = normaliseWaitBox();
  txtOut->setText(mdlFunc::FormatWaits(text::trimSpaces(txtIn->text()), W));
}

void frmMain::cmdSentenceTrans_all_Click() {
  const int32_t W = normaliseWaitBox();
  txtOutAll->clear();
  // The added line end keeps a final empty line of the box: "a\nb" gives the lines "a" and "b",
  // "a\n" gives "a" and "", and an empty box gives one empty line.
  const QStringList lines = mdlFunc::SplitAtLineEnds(txtInAll->toPlainText() + QLatin1Char('\n'));
  QTextCursor end(txtOutAll->document());
  uint32_t lastPaint = platform::clock().tickMs();
  for (const QString& line : lines) {
    // Each converted line is appended at the end of the document.
    end.movePosition(QTextCursor::End);
    end.insertText(mdlFunc::FormatLine(line, W) + QLatin1Char('\n'));
    const uint32_t now = platform::clock().tickMs();
    // Unsigned subtraction still gives the elapsed time when the millisecond counter wraps. The
    // explicit repaint shows the growing result, which no event processing would paint while the
    // loop runs.
    if (now - lastPaint >= kRepaintEveryMs) {
      txtOutAll->repaint();
      lastPaint = now;
    }
  }
  // Paints the lines written since the last timed repaint.
  txtOutAll->repaint();
  // Leaves the result selected and focused, as the output box's select-all button does.
  Command1_Click(1);
}

void frmMain::Command1_Click(int index) {
  QPlainTextEdit* box = index == 0 ? txtInAll : txtOutAll;
  box->selectAll();
  box->setFocus();
}
