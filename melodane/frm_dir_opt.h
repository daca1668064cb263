#pragma once
// The dialog that chooses the three folders in which lyrics files are looked for.
#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include <array>

class frmDirOpt : public QDialog {
  Q_OBJECT
 public:
  explicit frmDirOpt(QWidget* parent = nullptr);

  // The working copy of the three slots (empty: the song's own folder).
  const std::array<QString, 3>& Slots() const { return slots_; }
  int ChosenSlot() const { return chosen_; }
  // The folder the folder list shows.
  QString ShownFolder() const;
  void ShowFolder(const QString& folder);

  void optDir_Click(int index);
  void Drive1_Change();
  void cmdListSet_Click();
  void Command2_Click();
  void cmdCommit_Click();
  void cmdCancel_Click();
  // Copies the folders from the settings into the slots, as each activation does.
  void Form_Activate();

  QGroupBox* framePriority = nullptr;
  std::array<QRadioButton*, 3> optDir{};
  std::array<QLineEdit*, 3> txtDir{};
  QFrame* shapeSel = nullptr;
  QComboBox* Drive1 = nullptr;
  QTreeView* dirSel = nullptr;
  QPushButton* cmdListSet = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* cmdCommit = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void showSlots();
  void fillDrives();
  void selectDriveOf(const QString& folder);

  QFileSystemModel* model_ = nullptr;
  std::array<QString, 3> slots_;
  int chosen_ = 0;
};
