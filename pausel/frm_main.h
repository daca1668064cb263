#pragma once
// Pausel's window: one sentence or a whole lyrics text in, the same with explicit waits out.
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmMain : public QWidget {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);

  QGroupBox* Frame1;
  QGroupBox* Frame2;
  QGroupBox* Frame3;
  QLineEdit* txtIn;
  QLineEdit* txtOut;
  QPushButton* cmdInPaste;
  QPushButton* cmdOutCopy;
  QPushButton* cmdSentenceTrans;
  QPlainTextEdit* txtInAll;
  QPlainTextEdit* txtOutAll;
  QPushButton* cmdSentenceTrans_all;
  QPushButton* Command1[2];
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* txtWaitPerChr;

 public Q_SLOTS:
  void cmdInPaste_Click();
  void cmdOutCopy_Click();
  void cmdSentenceTrans_Click();
  void cmdSentenceTrans_all_Click();
  void Command1_Click(int index);

 private:
  // Reads the wait box, shows the number it was read as, and returns it.
  int32_t normaliseWaitBox();
};
