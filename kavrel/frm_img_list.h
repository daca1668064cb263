#pragma once
// The overview of every ghost: one chosen surface each in a ten-column grid, details of the
// ghost under the mouse, the grid as a bitmap and the link pages.
#include <QDialog>
#include <QImage>
#include <array>
#include <functional>

#include "kavrel/image_grid.h"

class PictureBox;
class ShapeBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;

class frmImgList : public QDialog {
  Q_OBJECT

 public:
  explicit frmImgList(QWidget* parent = nullptr);

  PictureBox* picMain;
  QImage picBack;
  QComboBox* cmbSufID;
  QLabel* Label1;
  QPushButton* cmdRefresh;
  QPushButton* cmdSave;
  QPushButton* cmdEachSave;
  QPushButton* cmdClose;
  QScrollBar* VScroll;
  std::array<QLabel*, 2> lblShosai;
  std::array<QLabel*, 2> lblFilename;
  std::array<ShapeBox*, 2> Shape;
  QFrame* Shape1;

  // A left click on a ghost shows the picture viewer for it, modally; the main window owns it.
  std::function<void()> showPictureViewer;

  int surfaceChoice() const { return choice_; }
  bool busy() const { return busy_; }

  void Form_Activate();
  void Rebuild();
  void DrawView(int value);
  void picMain_MouseMove(int x, int y);
  void picMain_MouseDown(Qt::MouseButton button, int x, int y);
  void cmdRefresh_Click();
  void cmdSave_Click();
  void cmdEachSave_Click();
  void cmdClose_Click();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void initialise();
  void setCaption();

  int choice_ = mdlImgList::kDefaultChoice;
  bool busy_ = false;
  bool linking_ = false;
  bool hovered_ = false;
  mdlImgList::ViewCell lastHover_;
};
