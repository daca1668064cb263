/*
 * Runs Kavrel's main window over the ghost list: a list view backed by GhostListModel, a read-only
 * log in its place, a detail card for the selected entry, and sort and install-settings panels
 * shown above the rest. Every edit goes through list_, then RebuildList clamps the view's current
 * row and SelectPosition shows the chosen entry's details. selected_ holds the 1-based entry
 * number, row p being entry p + 1, and 0 when none is selected. busy_ is set while the code itself
 * moves the selection or fills the card, so the view's signals and the checkbox handlers do
 * nothing then. Form_Load must run before the window is used.
 */
#include "frm_ghost.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "kavrel/frm_img_list.h"
#include "kavrel/frm_picture_viewer.h"
#include "kavrel/ghost_lines.h"
#include "kavrel/ghost_list_model.h"
#include "kavrel/kavrel_icon.h"
#include "kavrel/kavrel_state.h"
#include "shared/elided_label.h"
#include "shared/fonts.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/message_box.h"
#include "shared/sprite_sheet.h"
#include "shared/text.h"

using mdlGhostLines::kCrLf;

namespace {

// The window title and the title of every message box this window shows.
const QString kTitle = QStringLiteral("Kavrel");

// These helpers create a child widget at a fixed geometry; the Qt parent owns and deletes it.
QPushButton* button(QWidget* parent, const QString& caption, const QRect& r) {
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(r);
  return b;
}

QCheckBox* check(QWidget* parent, const QString& caption, const QRect& r) {
  auto* c = new QCheckBox(caption, parent);
  c->setGeometry(r);
  return c;
}

QLabel* label(QWidget* parent, const QRect& r, const QString& text = {}) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  return l;
}

// A label for names and paths, which are as long as users make them.
QLabel* nameLabel(QWidget* parent, const QRect& r, Qt::TextElideMode mode) {
  // ElideMiddle, used for file names and paths, keeps both the start and the end visible.
  auto* l = new ElidedLabel(parent, mode);
  l->setGeometry(r);
  return l;
}

}  // namespace

// Without accepting drops no drag events would reach the handlers below.
GhostDropBox::GhostDropBox(QWidget* parent) : PictureBox(parent) { setAcceptDrops(true); }

// Accepting only URL drags makes Qt refuse other drags here, so they never reach dropEvent.
void GhostDropBox::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void GhostDropBox::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void GhostDropBox::dropEvent(QDropEvent* e) {
  // Only a list of files is an install; text or other drops are ignored.
  if (!e->mimeData()->hasUrls()) return;
  QStringList paths;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) paths << u.toLocalFile();
  if (paths.isEmpty()) return;
  e->acceptProposedAction();
  // The flag is true only when Shift is the sole modifier held: Shift with Ctrl gives false.
  Q_EMIT filesDropped(paths, e->modifiers() == Qt::ShiftModifier);
}

// The layout is fixed at 700 x 470 with absolute geometry, and some widgets share space: the list
// and the log, the card and the title frame, and the two panels over the middle; visibility
// decides which is seen.
frmGhost::frmGhost(QWidget* parent) : QWidget(parent) {
  registerFontSubstitutions();
  setWindowTitle(kTitle);
  setWindowIcon(QIcon(QPixmap::fromImage(KavrelIconImage(64))));
  setFixedSize(700, 470);

  // Left: the list or the message log, and what moves and sorts entries.
  optViewMode[0] = new QRadioButton(QStringLiteral("List"), this);
  optViewMode[0]->setGeometry(8, 6, 60, 20);
  optViewMode[1] = new QRadioButton(QStringLiteral("Err"), this);
  optViewMode[1]->setGeometry(70, 6, 60, 20);
  list_ = new GhostListModel(this);
  listGhost = new QListView(this);
  listGhost->setGeometry(8, 30, 400, 330);
  listGhost->setModel(list_);
  listGhost->setSelectionMode(QAbstractItemView::SingleSelection);
  listGhost->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // One line each in one fixed font: long lists need not measure every line.
  listGhost->setUniformItemSizes(true);
  // One fixed 9-point font, converted to pixels, serves both the list and the log.
  QFont fixed(QString::fromUtf16(kGothicFont));
  fixed.setPixelSize(pointsToPixels(9));
  fixed.setStyleHint(QFont::TypeWriter);
  listGhost->setFont(fixed);
  txtErr = new QPlainTextEdit(this);
  // The log is taller than the list and covers the move and sort buttons' row, which
  // optViewMode_Click hides in log mode.
  txtErr->setGeometry(8, 30, 400, 366);
  txtErr->setReadOnly(true);
  txtErr->setFont(fixed);
  cmdUP = button(this, QStringLiteral(u"▲"), QRect(8, 364, 40, 28));
  cmdDown = button(this, QStringLiteral(u"▼"), QRect(50, 364, 40, 28));
  cmdSortOpon = button(this, QStringLiteral("sort"), QRect(96, 364, 60, 28));
  chkNext = check(this, QStringLiteral(u"自動的に次"), QRect(170, 368, 120, 20));
  chkNext->setToolTip(QStringLiteral(u"FMOや無効にするなどの設定を行った後、次のゴーストを選択します。"));

  frameSort = new QGroupBox(QStringLiteral(u"ソート"), this);
  frameSort->setGeometry(120, 170, 260, 190);
  // Filled background so the list beneath does not show through the floating panel.
  frameSort->setAutoFillBackground(true);
  const QString sortCaptions[4] = {QStringLiteral(u"定義ファイル名"), QStringLiteral(u"名前「%selfname」"),
                                   QStringLiteral(u"PLGのバージョン"), QStringLiteral(u"定義ファイルの日付")};
  for (int i = 0; i < 4; ++i) {
    optSortmode[i] = new QRadioButton(sortCaptions[i], frameSort);
    optSortmode[i]->setGeometry(10, 22 + i * 24, 240, 22);
  }
  optSortmode[0]->setChecked(true);
  chkFMOSort = check(frameSort, QStringLiteral(u"FMO優先"), QRect(10, 120, 200, 22));
  cmdSort = button(frameSort, QStringLiteral(u"ソート"), QRect(10, 150, 110, 28));
  cmdSCancel = button(frameSort, QStringLiteral(u"キャンセル"), QRect(130, 150, 110, 28));
  frameSort->hide();

  // Right: the detail card of the selected ghost, or the title while none is selected.
  picGhostCard = new QFrame(this);
  picGhostCard->setGeometry(416, 8, 276, 160);
  picGhostCard->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lblGhostName = nameLabel(picGhostCard, QRect(6, 4, 264, 34), Qt::ElideRight);
  QFont nameFont = lblGhostName->font();
  nameFont.setBold(true);
  lblGhostName->setFont(nameFont);
  lblCraftMan = nameLabel(picGhostCard, QRect(6, 38, 264, 44), Qt::ElideRight);
  lblVer = label(picGhostCard, QRect(6, 82, 150, 16));
  lblGN = nameLabel(picGhostCard, QRect(6, 100, 150, 16), Qt::ElideRight);
  lblSufCt = label(picGhostCard, QRect(6, 118, 150, 16));
  lblSakuraOK = label(picGhostCard, QRect(6, 136, 100, 16), QStringLiteral("SakuraActOK"));
  // The file name ends before the thumbnails' frames begin.
  lblFilename[2] = nameLabel(picGhostCard, QRect(106, 136, 54, 16), Qt::ElideMiddle);
  // Each ShapeBox frame is 2 pixels bigger on every side than its 48 x 64 thumbnail and has a
  // 2-pixel border, so the border just rings the picture.
  for (int i = 0; i < 2; ++i) {
    Shape2[i] = new ShapeBox(picGhostCard);
    Shape2[i]->setGeometry(162 + i * 54, 84, 52, 68);
    Shape2[i]->setBorderWidth(2);
    picSuf[i] = new PictureBox(picGhostCard);
    picSuf[i]->setGeometry(164 + i * 54, 86, 48, 64);
    picSuf[i]->setBackColor(QColor(192, 192, 192));
  }
  lblFilename[0] = nameLabel(this, QRect(416, 170, 276, 16), Qt::ElideMiddle);
  lblFilename[1] = nameLabel(this, QRect(416, 186, 276, 16), Qt::ElideMiddle);
  // Same rectangle as the card; ShowDetails shows the title while no entry is selected and the
  // card otherwise.
  frameTitle = new QFrame(this);
  frameTitle->setGeometry(416, 8, 276, 160);
  auto* title = new QLabel(frameTitle);
  title->setGeometry(0, 0, 276, 160);
  title->setPixmap(QPixmap::fromImage(KavrelTitleImage(276, 160)));

  chkFMO = check(this, QStringLiteral(u"FMOを登録しない"), QRect(416, 206, 150, 20));
  chkUnExist = check(this, QStringLiteral(u"無効にする"), QRect(570, 206, 120, 20));
  cmdDefineTxt = button(this, QStringLiteral(u"ＰＬＧファイルを見る"), QRect(416, 230, 136, 26));
  cmdSurfaceList = button(this, QStringLiteral(u"サーフィス一覧"), QRect(556, 230, 136, 26));
  cmdURL = button(this, QStringLiteral(u"ゴースト配布サイトへジャンプ"), QRect(416, 258, 276, 26));
  cmdAllImages = button(this, QStringLiteral(u"全ゴーストイメージ表示"), QRect(416, 286, 276, 26));

  picGhostIn = new GhostDropBox(this);
  picGhostIn->setGeometry(416, 318, 92, 48);
  cmdAddGhost = button(this, QStringLiteral(u"ゴースト追加"), QRect(512, 318, 88, 24));
  cmdDelGhost = button(this, QStringLiteral(u"ゴースト削除"), QRect(604, 318, 88, 24));
  // The overwrite box and the folder button each take the whole width beside the drop target:
  // side by side their captions do not fit in a Japanese desktop's font.
  chkOW = check(this, QStringLiteral(u"上書きinstall"), QRect(512, 344, 180, 22));
  cmdInstSet = button(this, QStringLiteral(u"フォルダの設定"), QRect(512, 368, 180, 26));

  cmdSave = button(this, QStringLiteral(u"保存"), QRect(416, 400, 88, 28));
  cmdReload = button(this, QStringLiteral(u"再読込"), QRect(510, 400, 88, 28));
  cmdEnd = button(this, QStringLiteral(u"終了"), QRect(604, 400, 88, 28));
  lblGhostNum = label(this, QRect(8, 440, 200, 20));
  lblTotalSufCt = label(this, QRect(210, 440, 200, 20));

  frameInstSet = new QGroupBox(QStringLiteral(u"インストール時の設定"), this);
  frameInstSet->setGeometry(150, 110, 400, 250);
  frameInstSet->setAutoFillBackground(true);
  lblInstSetMsg = label(frameInstSet, QRect(10, 20, 380, 110));
  lblInstSetMsg->setWordWrap(true);
  lblInstSetMsg->setText(mdlGhostLines::ShownText(QStringLiteral(u"インストール時にPLGをコピーするフォルダを設定します。") + kCrLf +
                               QStringLiteral(u"・ゴーストフォルダは全てのPLGが置かれる場所です。") + kCrLf +
                               QStringLiteral(u"・プライベートフォルダはPLGごとにゴーストフォルダ内に新たなフォルダを作成します。") + kCrLf +
                               QStringLiteral(u"・デフォルトは[Ghost]およびOFFです。") + kCrLf + QStringLiteral(u"※通常は変更の必要はありません。")));
  label(frameInstSet, QRect(10, 136, 100, 22), QStringLiteral(u"ゴーストフォルダ"));
  txtGhostDir = new QLineEdit(frameInstSet);
  txtGhostDir->setGeometry(112, 136, 150, 22);
  chkPrivDir = check(frameInstSet, QStringLiteral(u"プライベートフォルダ"), QRect(10, 164, 200, 22));
  chkDefaultFMO = check(frameInstSet, QStringLiteral(u"FMOをON状態で登録"), QRect(10, 188, 200, 22));
  cmdISok = button(frameInstSet, QStringLiteral("OK"), QRect(210, 214, 86, 28));
  cmdISCancel = button(frameInstSet, QStringLiteral(u"キャンセル"), QRect(302, 214, 86, 28));
  frameInstSet->hide();

  // Kept as a replaceable function object; an empty one makes cmdAddGhost_Click act as if no file
  // was chosen.
  chooseDefinition = [this](const QString& start) {
    return QFileDialog::getOpenFileName(this, QStringLiteral(u"ゴーストのインストール"), start,
                                        QStringLiteral(u"ゴースト定義ファイル(*.txt);;全てのファイル(*)"));
  };

  // A click on the current line emits no row change, so this handler still refreshes the details.
  connect(listGhost, &QListView::clicked, this, [this](const QModelIndex&) {
    if (!busy_) SelectPosition(currentPosition());
  });
  connect(listGhost->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // Keys move the selection too; a rebuild or an edit moves it while busy and shows nothing.
            if (!busy_ && current.isValid() && current.row() + 1 != selected_) SelectPosition(current.row());
          });
  connect(optViewMode[0], &QRadioButton::clicked, this, [this] { optViewMode_Click(0); });
  connect(optViewMode[1], &QRadioButton::clicked, this, [this] { optViewMode_Click(1); });
  connect(chkUnExist, &QCheckBox::clicked, this, &frmGhost::chkUnExist_Click);
  connect(chkFMO, &QCheckBox::clicked, this, &frmGhost::chkFMO_Click);
  connect(cmdUP, &QPushButton::clicked, this, &frmGhost::cmdUP_Click);
  connect(cmdDown, &QPushButton::clicked, this, &frmGhost::cmdDown_Click);
  connect(cmdDelGhost, &QPushButton::clicked, this, &frmGhost::cmdDelGhost_Click);
  connect(cmdSortOpon, &QPushButton::clicked, this, &frmGhost::cmdSortOpon_Click);
  connect(cmdSort, &QPushButton::clicked, this, &frmGhost::cmdSort_Click);
  connect(cmdSCancel, &QPushButton::clicked, this, &frmGhost::cmdSCancel_Click);
  connect(cmdInstSet, &QPushButton::clicked, this, &frmGhost::cmdInstSet_Click);
  connect(cmdISok, &QPushButton::clicked, this, &frmGhost::cmdISok_Click);
  connect(cmdISCancel, &QPushButton::clicked, this, &frmGhost::cmdISCancel_Click);
  connect(cmdAddGhost, &QPushButton::clicked, this, &frmGhost::cmdAddGhost_Click);
  connect(picGhostIn, &GhostDropBox::filesDropped, this, &frmGhost::picGhostIn_Drop);
  connect(cmdSave, &QPushButton::clicked, this, &frmGhost::cmdSave_Click);
  connect(cmdReload, &QPushButton::clicked, this, &frmGhost::cmdReload_Click);
  connect(cmdEnd, &QPushButton::clicked, this, &frmGhost::cmdEnd_Click);
  connect(cmdAllImages, &QPushButton::clicked, this, &frmGhost::cmdAllImages_Click);
  connect(cmdSurfaceList, &QPushButton::clicked, this, &frmGhost::cmdSurfaceList_Click);
  connect(cmdDefineTxt, &QPushButton::clicked, this, &frmGhost::cmdDefineTxt_Click);
  connect(cmdURL, &QPushButton::clicked, this, &frmGhost::cmdURL_Click);
}

frmGhost::~frmGhost() = default;

bool frmGhost::changed() const { return list_->changed(); }

// -1 when the view has no current index.
int frmGhost::currentPosition() const { return listGhost->currentIndex().row(); }

void frmGhost::setCurrentPosition(int position) {
  // A negative position clears the current index.
  listGhost->setCurrentIndex(position >= 0 ? list_->index(position) : QModelIndex());
}

// Both dialogs are made on first use and owned by this window; the image list opens the picture
// viewer modally through its hook.
frmImgList* frmGhost::imageList() {
  if (!imgList_) {
    imgList_ = new frmImgList(this);
    imgList_->showPictureViewer = [this] { pictureViewer()->exec(); };
  }
  return imgList_;
}

frmPictureViewer* frmGhost::pictureViewer() {
  if (!viewer_) viewer_ = new frmPictureViewer(this);
  return viewer_;
}

// show() comes before RebuildList because RebuildList focuses the list only when it is visible;
// the window then starts with nothing selected and the title card. The working folder and the add
// dialog's start folder both begin at the program folder.
void frmGhost::Form_Load() {
  list_->LoadList();
  QDir::setCurrent(mdlKavrel::ProgramFolder());
  lastFolder_ = mdlKavrel::ProgramFolder();
  fillInstallSettings();
  fillLog();
  paintDropTarget();
  show();
  RebuildList();
  setCurrentPosition(-1);
  SelectPosition(-1);
}

// Prints the three caption lines of the drop target at fixed offsets in its 92 x 48 box.
void frmGhost::paintDropTarget() {
  picGhostIn->setBackColor(QColor(150, 150, 150));
  picGhostIn->setForeColor(QColor(250, 250, 250));
  QFont small(QString::fromUtf16(kPGothicFont));
  small.setPixelSize(pointsToPixels(9));
  picGhostIn->setDrawFont(small);
  picGhostIn->cls();
  picGhostIn->print(8, 5, QStringLiteral("Drop PLG here"));
  picGhostIn->print(25, 18, QStringLiteral("for Install."));
  picGhostIn->print(40, 31, QStringLiteral(u"↓"));
}

void frmGhost::fillInstallSettings() {
  const mdlGhostList::InstallSettings s = mdlGhostList::GetInstallSettings();
  txtGhostDir->setText(text::trimBlanks(s.Folder));
  chkPrivDir->setChecked(s.PrivDir);
  chkDefaultFMO->setChecked(s.FmoDefault);
}

void frmGhost::fillLog() {
  const QString report = mdlGhost::GhostErrorReport(-1);
  // With no errors a placeholder is logged and the list view shows; otherwise the log view opens
  // first.
  log_ = report.isEmpty() ? QStringLiteral(u"(エラーはありません。)") : report;
  txtErr->setPlainText(mdlGhostLines::ShownText(log_));
  optViewMode_Click(report.isEmpty() ? 0 : 1);
}

// The whole log is set again on each line, then scrolled to its end so the newest line is seen.
void frmGhost::appendLog(const QString& line) {
  log_ = mdlKavrel::AppendLog(log_, line);
  txtErr->setPlainText(mdlGhostLines::ShownText(log_));
  txtErr->moveCursor(QTextCursor::End);
  txtErr->ensureCursorVisible();
}

void frmGhost::optViewMode_Click(int index) {
  optViewMode[index]->setChecked(true);
  const bool list = index == 0;
  listGhost->setVisible(list);
  // Moving and sorting make sense only in list mode, so these are hidden with the list and the
  // sort panel is closed.
  for (QWidget* w : {static_cast<QWidget*>(cmdUP), static_cast<QWidget*>(cmdDown), static_cast<QWidget*>(chkNext),
                     static_cast<QWidget*>(cmdSortOpon)})
    w->setVisible(list);
  txtErr->setVisible(!list);
  if (!list) frameSort->hide();
}

void frmGhost::showSummary() {
  int last = 0;
  // Entries are numbered from 1; the total is the largest SurfaceRange.last, e.g. 10, 25, 7 give
  // 25, and an empty list gives 0.
  for (int i = 1; i <= mdlGhost::GhostCount(); ++i) last = std::max<int>(last, mdlGhost::GetGhost(i).SurfaceRange.last);
  lblGhostNum->setText(mdlGhostLines::GhostNumText(mdlGhost::GhostCount()));
  lblTotalSufCt->setText(mdlGhostLines::TotalSurfaceText(last));
}

void frmGhost::RebuildList() {
  // The view already shows the model's lines; what follows a change is the reselection.
  busy_ = true;
  const int count = list_->rowCount();
  // Clamps the current row into range, e.g. 7 with 5 lines becomes 4, and -1 becomes 0; busy_
  // keeps the row change from showing details. An empty list is left as is.
  if (count > 0) setCurrentPosition(std::clamp(currentPosition(), 0, count - 1));
  busy_ = false;
  if (listGhost->isVisible()) listGhost->setFocus();
  showSummary();
}

void frmGhost::SelectPosition(int position) {
  const int count = list_->rowCount();
  // Example: 3 lines and position 5 select row 2, entry 3; an empty list or a negative position
  // selects nothing and shows the title.
  if (count == 0 || position < 0) {
    selected_ = 0;
  } else {
    // Row p shows entry p + 1, so lists beyond 999 entries stay addressable.
    const int p = std::clamp(position, 0, count - 1);
    // busy_ keeps the row-change handler from calling back into this method.
    busy_ = true;
    setCurrentPosition(p);
    busy_ = false;
    selected_ = p + 1;
  }
  ShowDetails(selected_);
}

void frmGhost::ShowDetails(int n) {
  // busy_ is cleared on both exits, so the checkbox handlers act again only after the card is
  // filled.
  busy_ = true;
  for (PictureBox* p : picSuf) p->cls();
  if (n <= 0 || n > mdlGhost::GhostCount()) {
    lblGhostName->setText(QStringLiteral("(not Loaded)"));
    lblCraftMan->clear();
    lblVer->clear();
    cmdURL->setEnabled(false);
    cmdSurfaceList->setEnabled(false);
    picGhostCard->hide();
    frameTitle->show();
    busy_ = false;
    return;
  }
  const mdlGhost::GhostRecord g = mdlGhost::GetGhost(n);
  const mdlGhostLines::GhostDetails d = mdlGhostLines::DetailsOf(g, mdlKavrel::ProgramFolder());
  lblFilename[0]->setText(d.defLabel);
  lblFilename[0]->setToolTip(d.defTip);
  lblFilename[1]->setText(d.sufLabel);
  lblFilename[1]->setToolTip(d.sufTip);
  lblFilename[2]->setText(d.fileName);
  lblFilename[2]->setToolTip(d.fileName);
  chkFMO->setChecked(d.fmoTicked);
  chkUnExist->setChecked(d.unExistTicked);
  lblGhostName->setText(mdlGhostLines::ShownText(d.ghostName));
  lblGN->setText(d.gn);
  lblCraftMan->setText(mdlGhostLines::ShownText(d.craftMan));
  lblVer->setText(d.ver);
  // Dark red for a legacy entry, dark green otherwise, on the file name and both thumbnail frames.
  const QColor frame = d.legacy ? QColor(128, 0, 0) : QColor(0, 128, 0);
  lblFilename[2]->setStyleSheet(QStringLiteral("color: %1").arg(frame.name()));
  for (ShapeBox* s : Shape2) s->setBorderColor(frame);
  cmdURL->setEnabled(d.urlEnabled);
  // The surface list stays disabled unless the surface picture loads below.
  cmdSurfaceList->setEnabled(false);
  lblSufCt->setText(d.sufCount);
  lblSakuraOK->setVisible(d.sakuraOk);

  for (PictureBox* p : picSuf) {
    // A white box with a red cross is drawn first and stays when no picture can be loaded.
    p->fillBox(1, 1, 46, 62, QColor(255, 255, 255));
    p->box(4, 4, 16, 16, QColor(255, 0, 0));
    p->print(5, 5, QStringLiteral(u"×"), QColor(255, 0, 0));
  }
  if (!g.SurfaceFilePath.isEmpty() && mdlKavrel::LoadSurfacePicture(picSufSrc, g.SurfaceFilePath)) {
    const int sprites[2] = {mdlGhost::ResolveSurface(n, 0, 0), mdlGhost::ResolveSurface(n, 1, 10)};
    for (int i = 0; i < 2; ++i) {
      picSuf[i]->cls();
      // A negative sprite index leaves that thumbnail blank; otherwise the cell cut from the sheet
      // by index and sheet width is drawn at the top-left at its own size.
      if (sprites[i] < 0) continue;
      const QRect cell = spriteSheet::cellOf(sprites[i], picSufSrc.width());
      if (!cell.isEmpty()) picSuf[i]->paintPicture(picSufSrc, QRect(0, 0, cell.width(), cell.height()), cell);
    }
    cmdSurfaceList->setEnabled(true);
  }
  frameTitle->hide();
  picGhostCard->show();
  busy_ = false;
}

void frmGhost::afterFlagChange() {
  const int position = currentPosition();
  RebuildList();
  // With "next" ticked the selection moves one line down; SelectPosition clamps it, so the last
  // line stays selected.
  SelectPosition(chkNext->isChecked() ? position + 1 : position);
}

void frmGhost::chkUnExist_Click() {
  if (busy_) return;
  // The box means disabled, so the entry is enabled when it is unticked.
  list_->SetGhostEnabled(selected_, !chkUnExist->isChecked());
  afterFlagChange();
}

void frmGhost::chkFMO_Click() {
  if (busy_) return;
  // The box means "do not register", so the entry is published when it is unticked.
  list_->SetGhostPublish(selected_, !chkFMO->isChecked());
  afterFlagChange();
}

void frmGhost::cmdUP_Click() {
  const int position = currentPosition();
  // The view row is read before the move, so the selection follows the entry, e.g. from row 3 to
  // row 2; a refused move changes nothing.
  if (!list_->MoveUp(selected_)) return;
  RebuildList();
  SelectPosition(position - 1);
}

void frmGhost::cmdDown_Click() {
  const int position = currentPosition();
  if (!list_->MoveDown(selected_)) return;
  RebuildList();
  SelectPosition(position + 1);
}

void frmGhost::cmdDelGhost_Click() {
  const int n = selected_;
  if (n < 1 || n > list_->rowCount()) return;
  const QString question = QStringLiteral(u"ゴースト[ ") + mdlGhost::GetGhost(n).SakuraName + QStringLiteral(u" ]を削除します。") + kCrLf +
                           QStringLiteral(u"よろしいですか？");
  // The question defaults to No.
  if (!suiteBox::askYesNo(question, suiteBox::Answer::No, kTitle)) return;
  const int position = currentPosition();
  {
    // Removing the current line moves the view's selection; the same position is chosen below.
    const QScopedValueRollback<bool> busy(busy_, true);
    list_->RemoveGhost(n);
  }
  RebuildList();
  // The same position now holds the following entry, or is clamped to the new last line when the
  // last one was removed.
  SelectPosition(position);
}

void frmGhost::cmdSortOpon_Click() {
  frameSort->show();
  frameSort->raise();
}

void frmGhost::cmdSort_Click() {
  int key = 0;
  // The last checked option wins; the key follows the caption order 0 to 3.
  for (int i = 0; i < 4; ++i)
    if (optSortmode[i]->isChecked()) key = i;
  const int position = currentPosition();
  list_->SortGhostTable(key, chkFMOSort->isChecked());
  RebuildList();
  // The selection keeps its position, not its ghost; with none, the first line.
  SelectPosition(std::max(position, 0));
  frameSort->hide();
}

void frmGhost::cmdSCancel_Click() { frameSort->hide(); }

void frmGhost::cmdInstSet_Click() {
  // Refilled so the panel shows the stored values, dropping edits left by an earlier cancel.
  fillInstallSettings();
  frameInstSet->show();
  frameInstSet->raise();
}

void frmGhost::cmdISok_Click() {
  list_->SetInstallSettings(txtGhostDir->text(), chkPrivDir->isChecked(), chkDefaultFMO->isChecked());
  frameInstSet->hide();
  // Refilled after storing, so the boxes show the settings as read back from the list, the folder
  // with its blanks trimmed.
  fillInstallSettings();
}

void frmGhost::cmdISCancel_Click() {
  fillInstallSettings();
  frameInstSet->hide();
}

// Reports a failed save with the list file's path and returns false to the caller.
bool frmGhost::saveNow() {
  if (!list_->SaveList()) {
    suiteBox::message(QStringLiteral(u"ゴースト設定ファイルを保存できませんでした。") + kCrLf + mdlKavrel::ListFilePath(),
                      suiteBox::Icon::Warning, kTitle);
    return false;
  }
  return true;
}

void frmGhost::cmdAddGhost_Click() {
  const QString path = chooseDefinition ? chooseDefinition(lastFolder_) : QString();
  // The dialog may change the working folder, so it is set back to the program folder.
  QDir::setCurrent(mdlKavrel::ProgramFolder());
  optViewMode_Click(1);
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    lastFolder_ = QFileInfo(path).absolutePath();
    const mdlKavrel::InstallStep step = list_->InstallOne(path, chkOW->isChecked());
    for (const QString& line : step.log) appendLog(line);
    // A result of -1 means the file already exists, other values below 1 that no ghost is defined,
    // and any positive value is the new entry's number, whose row is result - 1.
    if (step.result == -1) {
      suiteBox::message(QStringLiteral(u"インストール失敗。") + kCrLf + QStringLiteral(u"既にファイルが存在します。"),
                        suiteBox::Icon::None, kTitle);
    } else if (step.result < 1) {
      suiteBox::message(QStringLiteral(u"インストール失敗。") + kCrLf + QStringLiteral(u"ゴーストが定義されていません。"),
                        suiteBox::Icon::None, kTitle);
    } else {
      suiteBox::message(QStringLiteral(u"ゴースト[ ") + mdlGhost::GetGhost(step.result).SakuraName + QStringLiteral(u" ]、インストール完了。"),
                        suiteBox::Icon::None, kTitle);
      RebuildList();
      SelectPosition(std::min(step.result - 1, list_->rowCount() - 1));
      appendLog(mdlGhost::GhostErrorReport(step.result));
    }
  }
  // The list is saved whenever it reports a change, also after a failed install.
  if (list_->changed()) saveNow();
}

void frmGhost::picGhostIn_Drop(const QStringList& paths, bool shiftOnly) {
  optViewMode_Click(1);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The log is cleared so it holds only this drop's messages.
  log_.clear();
  txtErr->clear();
  const bool overwrite = chkOW->isChecked() || shiftOnly;
  // The callback updates the count label while files are installed, since surfaces are not counted
  // until the end.
  const mdlKavrel::DropOutcome out = list_->InstallDropped(paths, overwrite, [this](int count) {
    lblGhostNum->setText(mdlGhostLines::GhostNumText(count));
    lblTotalSufCt->setText(QStringLiteral("---- Surfaces Loaded"));
  });
  if (out.tooMany) {
    suiteBox::message(QStringLiteral(u"・インストール失敗。") + kCrLf + QStringLiteral(u"ファイルが多すぎます（最大６４個）"),
                      suiteBox::Icon::None, kTitle);
  }
  for (const QString& line : out.log) appendLog(line);
  if (out.installed > 0) {
    RebuildList();
    SelectPosition(list_->rowCount() - 1);
  }
  if (list_->changed()) saveNow();
  // The wait cursor set above is restored on every path through this method.
  QApplication::restoreOverrideCursor();
}

void frmGhost::cmdSave_Click() { saveNow(); }

void frmGhost::cmdReload_Click() {
  // The warning differs only when there are unsaved changes; any answer but OK cancels the reload.
  const QString question = list_->changed() ? QStringLiteral(u"変更が失われます。再読み込みしてよろしいですか？") : QStringLiteral(u"再読み込みします。");
  if (suiteBox::show(suiteBox::Request{question, kTitle, suiteBox::Icon::Question, suiteBox::Buttons::OkCancel,
                                       suiteBox::Answer::Ok}) != suiteBox::Answer::Ok)
    return;
  const int position = currentPosition();
  list_->LoadList();
  fillInstallSettings();
  fillLog();
  RebuildList();
  SelectPosition(position);
}

void frmGhost::cmdEnd_Click() { close(); }

void frmGhost::closeEvent(QCloseEvent* e) {
  // ended_ makes the save question come at most once even if close is asked again; Yes is its
  // default.
  if (!ended_ && list_->changed() && suiteBox::askYesNo(QStringLiteral(u"変更を保存しますか？"), suiteBox::Answer::Yes, kTitle)) saveNow();
  ended_ = true;
  if (viewer_) viewer_->hide();
  if (imgList_) imgList_->hide();
  e->accept();
  // Quitting the application also ends any other window still open.
  QApplication::quit();
}

void frmGhost::cmdAllImages_Click() {
  // The image list is marked stale before it is opened modally.
  mdlKavrel::SetImageListStale(true);
  imageList()->exec();
}

void frmGhost::cmdSurfaceList_Click() {
  const int n = selected_;
  if (n < 1 || n > mdlGhost::GhostCount()) return;
  // The ghost is set before the viewer is shown or activated, so it loads this entry.
  mdlKavrel::SetPictureViewerGhost(n);
  frmPictureViewer* v = pictureViewer();
  // An open viewer may not be activated again by show(); load the new ghost at once.
  if (v->isVisible()) v->Form_Activate();
  v->show();
  v->raise();
  v->activateWindow();
}

void frmGhost::cmdDefineTxt_Click() {
  // The same range check as the surface list guards against no selection.
  if (selected_ < 1 || selected_ > mdlGhost::GhostCount()) return;
  mdlKavrel::OpenDefinition(mdlGhost::GetGhost(selected_).DefinitionPath);
}

void frmGhost::cmdURL_Click() {
  if (selected_ < 1 || selected_ > mdlGhost::GhostCount()) return;
  mdlKavrel::OpenHomePage(mdlGhost::GetGhost(selected_).Url);
}
