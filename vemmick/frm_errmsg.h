#pragma once
// The report window: both reports in one text box, kept up to date on a slow timer while it is
// shown, closed by a double click in the text.
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <functional>

class frmErrmsg : public QWidget {
  Q_OBJECT
 public:
  // `reports` gives the text to show (definition report followed by picture report).
  explicit frmErrmsg(std::function<QString()> reports, QWidget* parent = nullptr);

  // Shows the reports as they are now, caret at the start.
  void Form_Load();

  QPlainTextEdit* txtErr = nullptr;
  QTimer* Timer1 = nullptr;

 public Q_SLOTS:
  void Timer1_Timer();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showText(const QString& text);
  std::function<QString()> reports_;
  QString shown_;
};
