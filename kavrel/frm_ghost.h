#pragma once
// Kavrel's main window: the ghost list with its details, installing, reordering, sorting,
// the install settings, and saving the list the viewer reads. The list's rules live in its
// model; the slots call it and choose the line to select.
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

#include "shared/picture_box.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class GhostListModel;
class frmImgList;
class frmPictureViewer;

// The install drop target: a picture that takes dropped files.
class GhostDropBox : public PictureBox {
  Q_OBJECT
 public:
  explicit GhostDropBox(QWidget* parent = nullptr);
 Q_SIGNALS:
  // `shiftOnly`: the Shift key alone was held when the files were let go.
  void filesDropped(const QStringList& paths, bool shiftOnly);

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};

class frmGhost : public QWidget {
  Q_OBJECT

 public:
  explicit frmGhost(QWidget* parent = nullptr);
  ~frmGhost() override;

  QListView* listGhost;
  QPlainTextEdit* txtErr;
  std::array<QRadioButton*, 2> optViewMode;
  QPushButton* cmdUP;
  QPushButton* cmdDown;
  QPushButton* cmdSortOpon;
  QGroupBox* frameSort;
  std::array<QRadioButton*, 4> optSortmode;
  QCheckBox* chkFMOSort;
  QPushButton* cmdSort;
  QPushButton* cmdSCancel;
  QCheckBox* chkNext;
  QCheckBox* chkFMO;
  QCheckBox* chkUnExist;
  QCheckBox* chkOW;
  QPushButton* cmdAddGhost;
  GhostDropBox* picGhostIn;
  QPushButton* cmdDelGhost;
  QPushButton* cmdInstSet;
  QGroupBox* frameInstSet;
  QLineEdit* txtGhostDir;
  QCheckBox* chkPrivDir;
  QCheckBox* chkDefaultFMO;
  QPushButton* cmdISok;
  QPushButton* cmdISCancel;
  QLabel* lblInstSetMsg;
  QPushButton* cmdSave;
  QPushButton* cmdReload;
  QPushButton* cmdEnd;
  QPushButton* cmdAllImages;
  QPushButton* cmdSurfaceList;
  QPushButton* cmdDefineTxt;
  QPushButton* cmdURL;
  QFrame* picGhostCard;
  QFrame* frameTitle;
  QLabel* lblGhostName;
  QLabel* lblCraftMan;
  QLabel* lblVer;
  std::array<QLabel*, 3> lblFilename;
  QLabel* lblSufCt;
  QLabel* lblSakuraOK;
  QLabel* lblGN;
  std::array<PictureBox*, 2> picSuf;
  std::array<ShapeBox*, 2> Shape2;
  QImage picSufSrc;
  QLabel* lblGhostNum;
  QLabel* lblTotalSufCt;

  // How the install dialog asks for a file; tests answer it themselves.
  std::function<QString(const QString& startFolder)> chooseDefinition;

  frmImgList* imageList();
  frmPictureViewer* pictureViewer();

  int selectedGhost() const { return selected_; }
  bool changed() const;
  bool busy() const { return busy_; }
  QString logText() const { return log_; }

  void Form_Load();
  void RebuildList();
  void SelectPosition(int position);
  void ShowDetails(int n);
  void optViewMode_Click(int index);
  void chkUnExist_Click();
  void chkFMO_Click();
  void cmdUP_Click();
  void cmdDown_Click();
  void cmdDelGhost_Click();
  void cmdSortOpon_Click();
  void cmdSort_Click();
  void cmdSCancel_Click();
  void cmdInstSet_Click();
  void cmdISok_Click();
  void cmdISCancel_Click();
  void cmdAddGhost_Click();
  void picGhostIn_Drop(const QStringList& paths, bool shiftOnly);
  void cmdSave_Click();
  void cmdReload_Click();
  void cmdEnd_Click();
  void cmdAllImages_Click();
  void cmdSurfaceList_Click();
  void cmdDefineTxt_Click();
  void cmdURL_Click();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void fillInstallSettings();
  void fillLog();
  void appendLog(const QString& line);
  void showSummary();
  void afterFlagChange();
  bool saveNow();
  void paintDropTarget();
  int currentPosition() const;
  void setCurrentPosition(int position);

  GhostListModel* list_ = nullptr;
  int selected_ = 0;
  bool busy_ = false;
  bool ended_ = false;
  QString log_;
  QString lastFolder_;
  frmImgList* imgList_ = nullptr;
  frmPictureViewer* viewer_ = nullptr;
};
