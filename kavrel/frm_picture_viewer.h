#pragma once
// A ghost's whole sprite sheet at its natural size, every cell labelled with the surface
// numbers that reach it.
#include <QDialog>
#include <QImage>

class PictureBox;
class QFrame;
class QScrollBar;
class QWidget;

class frmPictureViewer : public QDialog {
  Q_OBJECT

 public:
  explicit frmPictureViewer(QWidget* parent = nullptr);

  QFrame* picView;
  QWidget* viewport;
  PictureBox* picData;
  QScrollBar* VScroll;
  QImage picDataSrc;

  // Loads the ghost the program-wide viewer index names; runs on every activation.
  void Form_Activate();
  bool dragging() const { return dragging_; }

  void picData_MouseDown(int viewY);
  void picData_MouseMove(int viewY);
  void picData_MouseUp();
  void picData_DblClick();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void VScroll_Change(int value);

  bool dragging_ = false;
  int dragValue_ = 0;
  int dragY_ = 0;
};
