/*
 * A dialog holding three folder slots for lyrics files. slots_ is a working copy that is reloaded
 * from the settings on every show. The set and same-folder buttons edit the slot chosen_ points
 * at, and only OK writes the slots back. The drive list and the QFileSystemModel tree pick the
 * folder that the set button copies in, and an empty slot stands for the song's own folder.
 */
#include "melodane/frm_dir_opt.h"

#include "melodane/mdl_setting.h"
#include "platform/suite_folder.h"
#include "shared/message_box.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStorageInfo>

frmDirOpt::frmDirOpt(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("歌詞ファイル・探査ディレクトリ指定"));
  setModal(true);
  setFixedSize(520, 330);

  framePriority = new QGroupBox(QStringLiteral("優先度選択"), this);
  framePriority->setGeometry(8, 8, 504, 104);
  const QStringList names = {QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("3rd")};
  for (int i = 0; i < 3; ++i) {
    optDir[i] = new QRadioButton(names[i], framePriority);
    optDir[i]->setGeometry(14, 24 + i * 26, 50, 22);
    txtDir[i] = new QLineEdit(framePriority);
    txtDir[i]->setReadOnly(true);
    txtDir[i]->setGeometry(70, 24 + i * 26, 424, 22);
    // The index is captured so that each radio button selects its own slot.
    connect(optDir[i], &QRadioButton::clicked, this, [this, i] { optDir_Click(i); });
  }
  shapeSel = new QFrame(framePriority);
  shapeSel->setStyleSheet(QStringLiteral("QFrame { border: 2px solid red; background: transparent; }"));
  // The red frame is drawn over the chosen row but lets clicks reach the controls underneath.
  shapeSel->setAttribute(Qt::WA_TransparentForMouseEvents);

  Drive1 = new QComboBox(this);
  Drive1->setGeometry(8, 120, 360, 22);
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model_->setRootPath(QStringLiteral("/"));
  dirSel = new QTreeView(this);
  dirSel->setModel(model_);
  // Column 0 holds the names; the model's other columns are hidden.
  for (int c = 1; c < model_->columnCount(); ++c) dirSel->hideColumn(c);
  dirSel->header()->hide();
  dirSel->setGeometry(8, 148, 360, 174);

  cmdListSet = new QPushButton(QStringLiteral("セット"), this);
  cmdListSet->setGeometry(376, 148, 136, 26);
  Command2 = new QPushButton(QStringLiteral("楽曲と同ディレクトリ"), this);
  Command2->setGeometry(376, 180, 136, 26);
  cmdCommit = new QPushButton(QStringLiteral("OK"), this);
  cmdCommit->setGeometry(376, 262, 136, 26);
  cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  cmdCancel->setGeometry(376, 294, 136, 26);

  connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
  connect(cmdListSet, &QPushButton::clicked, this, &frmDirOpt::cmdListSet_Click);
  connect(Command2, &QPushButton::clicked, this, &frmDirOpt::Command2_Click);
  connect(cmdCommit, &QPushButton::clicked, this, &frmDirOpt::cmdCommit_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmDirOpt::cmdCancel_Click);

  // The tree starts on the suite folder and slot 0 is chosen, which also places the red frame.
  fillDrives();
  ShowFolder(platform::suiteFolder());
  optDir[0]->setChecked(true);
  optDir_Click(0);
}

void frmDirOpt::fillDrives() {
  // The combo's signals are blocked while its items are rebuilt.
  const QSignalBlocker block(Drive1);
  Drive1->clear();
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    const QString label = v.name().isEmpty() ? v.rootPath() : v.rootPath() + QStringLiteral(" [") + v.name() + u']';
    // Each item's data holds the root path, which selectDriveOf looks up with findData.
    Drive1->addItem(label, v.rootPath());
  }
}

void frmDirOpt::selectDriveOf(const QString& folder) {
  // If no item holds this root, the current selection stays as it was.
  const QString root = QStorageInfo(folder).rootPath();
  const QSignalBlocker block(Drive1);
  const int i = Drive1->findData(root);
  if (i >= 0) Drive1->setCurrentIndex(i);
}

QString frmDirOpt::ShownFolder() const {
  const QModelIndex i = dirSel->currentIndex();
  return i.isValid() ? model_->filePath(i) : QString();
}

void frmDirOpt::ShowFolder(const QString& folder) {
  const QModelIndex i = model_->index(QDir::cleanPath(folder));
  // A folder the model does not know leaves both the tree and the drive list unchanged.
  if (!i.isValid()) return;
  dirSel->setCurrentIndex(i);
  dirSel->scrollTo(i);
  dirSel->expand(i);
  selectDriveOf(folder);
}

void frmDirOpt::showSlots() {
  for (int i = 0; i < 3; ++i) txtDir[i]->setText(slots_[i].isEmpty() ? QStringLiteral("(楽曲ファイルと同じディレクトリ)") : slots_[i]);
}

void frmDirOpt::optDir_Click(int index) {
  chosen_ = index;
  optDir[index]->setChecked(true);
  const QRect b = optDir[index]->geometry();
  // The frame runs from 4 pixels left of the radio button to 4 pixels past the text field's right
  // edge: for slot 0, x = 10 and width = 493 - 14 + 8 = 487.
  shapeSel->setGeometry(b.x() - 4, b.y() - 2, txtDir[index]->geometry().right() - b.x() + 8, b.height() + 4);
  shapeSel->raise();
}

void frmDirOpt::Drive1_Change() {
  const QString root = Drive1->currentData().toString();
  const QStorageInfo volume(root);
  // A drive that is missing, not ready or unreadable is refused, and the list goes back to the
  // drive of the folder still shown.
  if (!volume.isValid() || !volume.isReady() || !QDir(root).isReadable()) {
    suiteBox::message(QStringLiteral("デバイスの準備ができていません。: ") + root, suiteBox::Icon::Critical, QStringLiteral("Melodane"));
    selectDriveOf(ShownFolder());
    return;
  }
  ShowFolder(root);
}

void frmDirOpt::cmdListSet_Click() {
  QString folder = ShownFolder();
  if (folder.isEmpty()) return;
  // Slots always end with a slash so that a file name can be appended directly.
  if (!folder.endsWith(u'/')) folder += u'/';
  slots_[chosen_] = folder;
  showSlots();
}

void frmDirOpt::Command2_Click() {
  // An empty slot means the song's own folder.
  slots_[chosen_].clear();
  showSlots();
}

void frmDirOpt::cmdCommit_Click() {
  // This is the only place the slots reach the settings, which are then saved.
  mdlSetting::SetFolders(slots_);
  mdlSetting::Save();
  accept();
}

void frmDirOpt::cmdCancel_Click() {
  // Reloading from the settings drops the edits made while the dialog was open.
  Form_Activate();
  reject();
}

void frmDirOpt::Form_Activate() {
  slots_ = mdlSetting::Get().SongFileDir;
  showSlots();
}

void frmDirOpt::showEvent(QShowEvent* e) {
  // Every show reloads the slots, so a dialog reused after OK or Cancel starts from what the
  // settings hold.
  Form_Activate();
  QDialog::showEvent(e);
}
