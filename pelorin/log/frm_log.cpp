/*
 * Implements the log window: a tool window that shows the log buffer's text in one of three styles
 * and keeps itself at one screen edge beside the main window. Form_Load runs on the first show
 * after construction or after a close; it resets the style to talk form and the height to full,
 * places the window and fills it. Form_Unload runs on close or destruction. mdlLogBuf's
 * window-open flag is set on activation and cleared on unload, so new log entries trigger LogRef
 * only while it is set. Caret positions come from the log text, where CR LF counts as two, and are
 * converted with boxPosition before they reach the text box.
 */
#include "frm_log.h"

#include <algorithm>

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "pelorin/log/log_buf.h"
#include "platform/screen.h"
#include "shared/fonts.h"

namespace logWin {

// A non-positive twips-per-pixel falls back to 15. At 15 the width is 6300 / 15 = 420 pixels. On a
// screen 1920 wide whose main window centre lies at x = 1500, at or right of 960, the log goes to
// left 8. Otherwise its left is 1920 − 416 − 8 = 1496. The small height is 160 pixels, never below
// the minimum of 133.
QRect logWindowFrame(const QRect& screen, const QPoint& mainCentre, bool small, int tppx, int tppy) {
  tppx = tppx > 0 ? tppx : 15;
  tppy = tppy > 0 ? tppy : 15;
  const int width = kWidthTwips / tppx;
  const int top = screen.top() + kTopPixels;
  const int left = mainCentre.x() >= screen.left() + screen.width() / 2
                       ? screen.left() + kEdgePixels
                       : screen.left() + screen.width() - kLeftFromRightTwips / tppx - kEdgePixels;
  const int full = screen.height() - kTopPixels - kTopPixels;
  const int height = std::max(small ? kSmallHeightTwips / tppy : full, kMinHeightTwips / tppy);
  return QRect(left, top, width, height);
}

// Clamps the position into the text, then subtracts the CR LF pairs before it. In "ab\r\ncd",
// position 5 ('d') becomes 4, its index in "ab\ncd".
int boxPosition(const QString& text, int position) {
  position = std::clamp(position, 0, static_cast<int>(text.size()));
  return position - static_cast<int>(QStringView(text).left(position).count(QStringLiteral("\r\n")));
}

frmLog* ShowLogWindow(QWidget* mainWindow) {
  // The QPointer goes null once the form is destroyed, so the next call builds a new one;
  // otherwise the same window is reused.
  static QPointer<frmLog> form;
  if (!form) form = new frmLog(mainWindow);
  form->show();
  form->raise();
  form->activateWindow();
  return form;
}

}  // namespace logWin

namespace {

// Small flat buttons that take focus only by Tab, so clicking them leaves the caret's focus in the
// text.
QToolButton* toolButton(QWidget* parent, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::TabFocus);
  b->setIconSize(QSize(14, 14));
  b->setFixedSize(24, 22);
  return b;
}

}  // namespace

frmLog::frmLog(QWidget* mainWindow) : QWidget(mainWindow, Qt::Tool), mainWindow_(mainWindow) {
  setWindowTitle(QStringLiteral("PL-Log"));
  setObjectName(QStringLiteral("frmLog"));

  static const char16_t* const kCaptions[] = {u"SC", u"TK", u"HD"};
  static const char16_t* const kTips[] = {u"スクリプト形式", u"トーク形式", u"ヘッダ付トーク形式"};
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 3, 3, 3);
  bar->setSpacing(10);
  for (int i = 0; i < 3; ++i) {
    optHeader[i] = new QRadioButton(QString::fromUtf16(kCaptions[i]), this);
    optHeader[i]->setToolTip(QString::fromUtf16(kTips[i]));
    bar->addWidget(optHeader[i]);
    // The button's index (0 SC, 1 TK, 2 HD) is what optHeader_Click maps to a log style.
    connect(optHeader[i], &QRadioButton::clicked, this, [this, i] { optHeader_Click(i); });
  }
  bar->addStretch(1);

  cmdJumpLast = toolButton(this, QStringLiteral(u"ログの末尾へ"));
  cmdJumpLast->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  chkMin = toolButton(this, QStringLiteral(u"ウインドウ縮小・拡大"));
  chkMin->setText(QStringLiteral(u"◆"));
  chkMin->setCheckable(true);
  cmdClose = toolButton(this, QStringLiteral(u"閉じる"));
  cmdClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  bar->addWidget(cmdJumpLast);
  bar->addWidget(chkMin);
  bar->addWidget(cmdClose);

  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);

  txtLog = new QPlainTextEdit(this);
  txtLog->setReadOnly(true);
  // Read-only, yet with a caret the buttons can move and the keys can select from.
  txtLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  txtLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtLog->setUndoRedoEnabled(false);
  // The transcript lines up by byte widths, so it needs the fixed-pitch gothic.
  registerFontSubstitutions();
  QFont mono(QString::fromUtf16(kGothicFont));
  mono.setStyleHint(QFont::TypeWriter);
  mono.setPixelSize(12);
  txtLog->setFont(mono);
  txtLog->document()->setDocumentMargin(4);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 2, 3, 6);
  layout->setSpacing(2);
  layout->addLayout(bar);
  layout->addWidget(rule);
  layout->addWidget(txtLog, 1);

  connect(cmdJumpLast, &QToolButton::clicked, this, [this] { cmdJumpLast_Click(); });
  connect(chkMin, &QToolButton::clicked, this, [this] { chkMin_Click(); });
  connect(cmdClose, &QToolButton::clicked, this, [this] { close(); });
  // Entries added while the window is not loaded are picked up by the LogRef of the next load or
  // activation.
  connect(&mdlLogBuf::notifier(), &mdlLogBuf::LogNotifier::refreshDue, this, [this] {
    if (loaded_) LogRef();
  });
}

frmLog::~frmLog() {
  // Clears the window-open flag when the window is destroyed without having been closed first.
  if (loaded_) Form_Unload();
}

void frmLog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!loaded_) Form_Load();
}

void frmLog::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only activation marks the log window open; merely showing it does not, which is why the flag
  // is set here as well as refreshed.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && loaded_) {
    mdlLogBuf::SetLogWindowOpen(true);
    LogRef();
  }
}

void frmLog::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // An accepted close unloads the window, so the next show runs Form_Load again with its defaults.
  if (event->isAccepted() && loaded_) Form_Unload();
}

void frmLog::Form_Load() {
  loaded_ = true;
  // Every load starts in the talk form at the full height.
  optHeader[1]->setChecked(true);
  mdlLogBuf::SetLogStyle(mdlLogBuf::kStyleTalk);
  chkMin->setChecked(false);
  placeWindow();
  LogRef();
}

void frmLog::Form_Unload() {
  loaded_ = false;
  mdlLogBuf::SetLogWindowOpen(false);
}

void frmLog::placeWindow() {
  // Falls back to the primary screen, and to an 800×600 area when there is no screen at all.
  QScreen* screen = mainWindow_ ? mainWindow_->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  const QPoint centre = mainWindow_ ? mainWindow_->frameGeometry().center() : area.center();
  const QRect frame =
      logWin::logWindowFrame(area, centre, chkMin->isChecked(), platform::twipsPerPixelX(), platform::twipsPerPixelY());
  // Sizes are the window's outer sizes; the frame's own margins are known once it is shown.
  const QMargins m = frameGeometry().isValid() && isVisible()
                         ? QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                                    frameGeometry().right() - geometry().right(),
                                    frameGeometry().bottom() - geometry().bottom())
                         : QMargins();
  const int tppy = platform::twipsPerPixelY() > 0 ? platform::twipsPerPixelY() : 15;
  setFixedWidth(frame.width() - m.left() - m.right());
  // The same twips fallback as logWindowFrame keeps the minimum height consistent with the frame.
  setMinimumHeight(logWin::kMinHeightTwips / tppy - m.top() - m.bottom());
  move(frame.topLeft());
  resize(frame.width() - m.left() - m.right(), frame.height() - m.top() - m.bottom());
}

void frmLog::LogRef() {
  const mdlLogBuf::LogText t = mdlLogBuf::BuildLogText();
  // NewestStart and shownText_ are kept so cmdJumpLast_Click can convert the newest entry's start
  // without rebuilding the text.
  NewestStart = t.NewestStart;
  shownText_ = t.text;
  txtLog->setPlainText(t.text);
  // To the end first, so that the newest entry is shown from its start at the bottom.
  moveCaret(txtLog->document()->characterCount() - 1);
  moveCaret(logWin::boxPosition(t.text, NewestStart));
}

void frmLog::moveCaret(int boxPos) {
  QTextCursor c = txtLog->textCursor();
  // characterCount includes the document's final paragraph separator, so the last valid caret
  // position is one less.
  c.setPosition(std::clamp(boxPos, 0, txtLog->document()->characterCount() - 1));
  txtLog->setTextCursor(c);
  txtLog->ensureCursorVisible();
}

void frmLog::optHeader_Click(int index) {
  // 0 selects the script form, 2 the talk with header, and anything else the plain talk form.
  mdlLogBuf::SetLogStyle(index == 0 ? mdlLogBuf::kStyleScript : index == 2 ? mdlLogBuf::kStyleTalkWithHeader : mdlLogBuf::kStyleTalk);
  LogRef();
}

void frmLog::cmdJumpLast_Click() {
  const int end = txtLog->document()->characterCount() - 1;
  const int newest = logWin::boxPosition(shownText_, NewestStart);
  // A toggle: when the caret is already at the end and the newest entry begins earlier, it goes to
  // that entry's start, and otherwise to the end. Repeated presses therefore alternate between the
  // two.
  moveCaret(txtLog->textCursor().position() == end && newest < end ? newest : end);
  txtLog->setFocus();
}

void frmLog::chkMin_Click() {
  // placeWindow reads the already toggled check state; LogRef follows so the caret is placed again
  // in the resized box.
  placeWindow();
  LogRef();
}
