#include "elided_label.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {}

namespace {

// Where a label draws its text: inside its frame and margin, and clear of the indent that a
// framed label keeps by default.
QRect textArea(const QLabel* l) {
  const int ind = l->indent() >= 0 ? l->indent() : l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
  return l->contentsRect().adjusted(l->margin() + ind, l->margin(), -l->margin() - ind, -l->margin());
}

}  // namespace

QString ElidedLabel::shownText() const {
  const QFontMetrics fm(font());
  const int room = textArea(this).width();
  QStringList lines = text().split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (fm.horizontalAdvance(line) > room) line = fm.elidedText(line, mode_, room);
  return lines.join(QLatin1Char('\n'));
}

QSize ElidedLabel::minimumSizeHint() const {
  // Any width will do: the text is shortened to it.
  return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent* e) {
  if (!elided()) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  drawFrame(&p);
  style()->drawItemText(&p, textArea(this), QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(), shownText(),
                        foregroundRole());
}
