#pragma once
// A label for names and paths of any length in a fixed place: a line wider than the label is
// shown shortened with an ellipsis instead of running on under the next control. text() stays
// the whole text.
#include <QLabel>

class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);

  // What is drawn: every line of text() that is too wide, shortened.
  QString shownText() const;
  bool elided() const { return shownText() != text(); }
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Qt::TextElideMode mode_;
};
