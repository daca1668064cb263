#include "frm_errmsg.h"

#include <QEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include "shared/fonts.h"

frmErrmsg::frmErrmsg(std::function<QString()> reports, QWidget* parent) : QWidget(parent, Qt::Window), reports_(std::move(reports)) {
  setWindowTitle(QStringLiteral("エラー分析　(文字領域のダブルクリックで閉じます)"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  txtErr = new QPlainTextEdit(this);
  txtErr->setObjectName(QStringLiteral("txtErr"));
  txtErr->setReadOnly(true);
  txtErr->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont f(QString::fromUtf16(kGothicFont));
  f.setPixelSize(pointsToPixels(9));
  txtErr->setFont(f);
  txtErr->viewport()->installEventFilter(this);
  layout->addWidget(txtErr);
  resize(560, 300);

  Timer1 = new QTimer(this);
  Timer1->setInterval(5000);
  connect(Timer1, &QTimer::timeout, this, &frmErrmsg::Timer1_Timer);
  Timer1->start();
}

void frmErrmsg::showText(const QString& text) {
  shown_ = text;
  // The text box shows line ends of this system; the reports keep theirs.
  txtErr->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  txtErr->moveCursor(QTextCursor::Start);
}

void frmErrmsg::Form_Load() { showText(reports_ ? reports_() : QString()); }

void frmErrmsg::Timer1_Timer() {
  // Building the reports costs as much as they are long; nobody reads a hidden window.
  if (!isVisible()) return;
  const QString now = reports_ ? reports_() : QString();
  // Rewriting an unchanged text would throw away the reader's place.
  if (now != shown_) showText(now);
}

bool frmErrmsg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtErr->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    hide();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
