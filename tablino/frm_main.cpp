/*
 * Builds the Tablino window and carries a definition through it: LoadDefinition checks and loads a
 * file, drawTable renders it into table_ and rowCount_, and cmdSavePrint_Click later hands those
 * two to the page writer. A load that fails clears path_, table_ and rowCount_ and disables reload
 * and saving. The save button is enabled only while a drawn table with at least one row is held.
 * The view is a fixed picView that clips picTable, which the scroll bar moves upward. The event
 * filter takes file drops on lblFileName and sends wheel turns over the view to the scroll bar.
 */
#include "frm_main.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/suite_folder.h"
#include "shared/elided_label.h"
#include "shared/message_box.h"
#include "shared/picture_box.h"
#include "tablino/table_source.h"
#include "tablino/tablino_icon.h"

namespace {

// Top edge and height of the table view; the window height, the scroll bar and its page step are
// all derived from them.
constexpr int kViewTop = 40;
constexpr int kViewHeight = 420;
const QString kNoFile = QStringLiteral(" --- ");

// Keeps only URLs that name local files, so a drag without URLs, or with remote ones only, yields
// an empty list.
QStringList localFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

// The default dialog filters definition text files and also offers all files; a cancelled dialog
// returns an empty text, which cmdLoad_Click ignores.
std::function<QString(QWidget*)> frmMain::openFileDialog = [](QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, QStringLiteral("PLG定義ファイル"), QString(),
                                      QStringLiteral("ゴースト定義ファイル(*.txt);;全てのファイル(*.*)"));
};

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Tablino"));
  setWindowIcon(TablinoIcon());
  // The width is the table plus the 17-pixel scroll bar and 8-pixel margins on both sides; the
  // height is the view's top and height plus an 8-pixel bottom margin.
  setFixedSize(8 + mdlTable::kTableWidth + 17 + 8, kViewTop + kViewHeight + 8);

  cmdLoad = new QPushButton(QStringLiteral("読み込み"), this);
  cmdLoad->setGeometry(8, 8, 76, 26);
  // Paths are as long as the user's folders make them.
  lblFileName = new ElidedLabel(this, Qt::ElideMiddle);
  lblFileName->setText(kNoFile);
  lblFileName->setGeometry(88, 8, 232, 26);
  lblFileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Drops are taken on the file-name label, and eventFilter handles them there.
  lblFileName->setAcceptDrops(true);
  lblFileName->installEventFilter(this);
  cmdReload = new QPushButton(QStringLiteral("再表示"), this);
  cmdReload->setGeometry(324, 8, 72, 26);
  // Stays off until a definition has loaded, so there is no path to reload.
  cmdReload->setEnabled(false);
  Command2 = new QPushButton(QStringLiteral("設定・画像出力"), this);
  Command2->setGeometry(400, 8, 125, 26);

  picView = new QWidget(this);
  picView->setGeometry(8, kViewTop, mdlTable::kTableWidth, kViewHeight);
  picView->setAutoFillBackground(true);
  QPalette dark = picView->palette();
  dark.setColor(QPalette::Window, QColor(0, 0, 0));
  picView->setPalette(dark);
  picTable = new PictureBox(picView);
  picTable->setBackColor(QColor(0, 16, 16));
  picTable->setGeometry(0, 0, mdlTable::kTableWidth, kViewHeight);
  // Both widgets are filtered so that the wheel scrolls whether the pointer is over the picture or
  // over the empty view below it.
  picView->installEventFilter(this);
  picTable->installEventFilter(this);
  vscView = new QScrollBar(Qt::Vertical, this);
  vscView->setGeometry(8 + mdlTable::kTableWidth, kViewTop, 17, kViewHeight);
  // An arrow step moves a third of a row, and a page step moves one full view height.
  vscView->setSingleStep(mdlTable::kRowHeight / 3);
  vscView->setPageStep(kViewHeight);
  // The picture moves up inside the clipping view, so value v shows the table from its pixel row v
  // downward.
  connect(vscView, &QScrollBar::valueChanged, this, [this](int v) { picTable->move(0, -v); });

  frameOpt = new QFrame(this);
  frameOpt->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frameOpt->setAutoFillBackground(true);
  auto* optLayout = new QVBoxLayout(frameOpt);
  fraSufLoad = new QGroupBox(QStringLiteral("サーフィス読み込み処理時"), frameOpt);
  auto* sufLayout = new QVBoxLayout(fraSufLoad);
  const QString modes[3] = {QStringLiteral("５サーフィス単位で表示"), QStringLiteral("１サーフィス単位で表示"),
                            QStringLiteral("ハイブリッド表示")};
  for (int i = 0; i < 3; ++i) {
    optSufLoad[i] = new QRadioButton(modes[i], fraSufLoad);
    sufLayout->addWidget(optSufLoad[i]);
  }
  optSufLoad[0]->setChecked(true);
  optLayout->addWidget(fraSufLoad);
  fraPrint = new QGroupBox(QStringLiteral("画像保存処理時"), frameOpt);
  auto* printLayout = new QVBoxLayout(fraPrint);
  const QString sizes[3] = {QStringLiteral("名詞サイズ出力"), QStringLiteral("A4サイズ出力"), QStringLiteral("一枚出力")};
  for (int i = 0; i < 3; ++i) {
    optPrint[i] = new QRadioButton(sizes[i], fraPrint);
    printLayout->addWidget(optPrint[i]);
  }
  optPrint[1]->setChecked(true);
  lblPrintNote[0] = new QLabel(QStringLiteral("144～150dpiでプリントアウトすると名詞サイズ弱になります"), fraPrint);
  lblPrintNote[1] = new QLabel(QStringLiteral("72～75DPIでプリントアウトするとA4サイズ弱になります"), fraPrint);
  for (QLabel* note : lblPrintNote) printLayout->addWidget(note);
  optLayout->addWidget(fraPrint);
  cmdSavePrint = new QPushButton(QStringLiteral("保存実行"), frameOpt);
  cmdSavePrint->setEnabled(false);
  optLayout->addWidget(cmdSavePrint, 0, Qt::AlignRight);
  frameOpt->adjustSize();
  // The frame is sized to its buttons, then placed 8 pixels below the view top, just left of the
  // scroll bar, over the table; Command2 toggles it.
  frameOpt->move(width() - 8 - 17 - frameOpt->width() - 8, kViewTop + 8);
  frameOpt->hide();

  connect(cmdLoad, &QPushButton::clicked, this, [this] { cmdLoad_Click(); });
  connect(cmdReload, &QPushButton::clicked, this, [this] { cmdReload_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(cmdSavePrint, &QPushButton::clicked, this, [this] { cmdSavePrint_Click(); });

  // The view stays hidden until a table has been loaded.
  showView(false);
}

// Block is returned for the first button and whenever neither of the other two is checked.
mdlTable::DisplayMode frmMain::displayMode() const {
  if (optSufLoad[1]->isChecked()) return mdlTable::DisplayMode::Single;
  if (optSufLoad[2]->isChecked()) return mdlTable::DisplayMode::Hybrid;
  return mdlTable::DisplayMode::Block;
}

mdlPages::OutputSize frmMain::outputSize() const {
  if (optPrint[0]->isChecked()) return mdlPages::OutputSize::Card;
  if (optPrint[2]->isChecked()) return mdlPages::OutputSize::One;
  return mdlPages::OutputSize::A4;
}

void frmMain::showView(bool on) {
  picView->setVisible(on);
  vscView->setVisible(on);
}

// On a rejected file, everything an earlier load left is cleared, so a failed reload cannot leave
// the old table savable. On success, saving is enabled later, by drawTable.
bool frmMain::LoadDefinition(const QString& path) {
  const mdlTableSource::LoadResult loaded = mdlTableSource::LoadTableGhost(path);
  if (!loaded.Loaded) {
    showView(false);
    path_.clear();
    table_ = QImage();
    rowCount_ = 0;
    lblFileName->setText(kNoFile);
    lblFileName->setToolTip(QString());
    cmdReload->setEnabled(false);
    cmdSavePrint->setEnabled(false);
    suiteBox::message(QStringLiteral("PLG3のフォーマットで書かれた定義ファイルではありません。"), suiteBox::Icon::Critical,
                      QStringLiteral("Loading"));
    return false;
  }
  path_ = path;
  showView(true);
  lblFileName->setText(path);
  lblFileName->setToolTip(path);
  cmdReload->setEnabled(true);
  drawTable(loaded.Ghost);
  return true;
}

void frmMain::drawTable(const mdlTable::TableGhost& ghost) {
  // Uses the display mode checked now, so a change of mode shows on the next load or reload.
  mdlTable::TableDrawing d = mdlTable::RenderTable(ghost, displayMode(), platform::suiteFolder());
  // A table that could not be drawn leaves nothing behind that the pages could mistake for it.
  table_ = d.Drawn ? std::move(d.Picture) : QImage();
  rowCount_ = d.Drawn ? d.RowCount : 0;
  if (d.Drawn) {
    picTable->resize(table_.size());
    picTable->paintPicture(table_, table_.rect(), table_.rect());
  } else {
    // A table that could not be drawn leaves a blank, view-sized picture.
    picTable->resize(mdlTable::kTableWidth, kViewHeight);
    picTable->cls();
  }
  // Saving needs rows; a drawn table with 0 rows leaves the button off.
  cmdSavePrint->setEnabled(rowCount_ > 0);
  fitScrollRange();
}

// Called after every drawing. The maximum is how far the picture hangs below the view: a
// 1000-pixel picture in the 420-pixel view gives 580, and a shorter picture gives 0. The explicit
// move puts the picture at the top even when the value was already 0 and no signal fired.
void frmMain::fitScrollRange() {
  vscView->setValue(0);
  vscView->setMaximum(std::max(0, picTable->height() - picView->height()));
  picTable->move(0, 0);
}

void frmMain::DropFiles(const QStringList& paths) {
  // An empty list is ignored; more than one file brings a message and loads nothing.
  if (paths.isEmpty()) return;
  if (paths.size() > 1) {
    suiteBox::message(QStringLiteral("１個のファイルを入れてください。"), suiteBox::Icon::Information,
                      QStringLiteral("Tablino"));
    return;
  }
  LoadDefinition(paths.first());
}

void frmMain::cmdLoad_Click() {
  const QString path = openFileDialog ? openFileDialog(this) : QString();
  if (!path.isEmpty()) LoadDefinition(path);
}

void frmMain::cmdReload_Click() {
  // Both buttons go off first, so a path that has vanished leaves them off. When the file still
  // exists, reload is enabled again and LoadDefinition settles the save button.
  cmdReload->setEnabled(false);
  cmdSavePrint->setEnabled(false);
  if (path_.isEmpty() || !QFileInfo(path_).isFile()) return;
  cmdReload->setEnabled(true);
  frameOpt->hide();
  LoadDefinition(path_);
}

void frmMain::Command2_Click() { frameOpt->setVisible(frameOpt->isHidden()); }

// Pages use the size checked now. Written and failed paths appear in separate boxes; the pages
// written before a failure stay on disk.
void frmMain::cmdSavePrint_Click() {
  const mdlPages::PageOutput out = mdlPages::WritePages(table_, rowCount_, outputSize(), platform::suiteFolder());
  if (!out.Written.isEmpty()) suiteBox::message(mdlPages::WrittenMessage(out.Written), suiteBox::Icon::Information, windowTitle());
  if (!out.Failed.isEmpty())
    suiteBox::message(out.Failed + QStringLiteral("\nを保存できませんでした｡"), suiteBox::Icon::Warning, windowTitle());
  frameOpt->hide();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblFileName) {
    if (event->type() == QEvent::DragEnter) {
      auto* e = static_cast<QDragEnterEvent*>(event);
      // A drag is always consumed here, but accepted only when it carries a local file.
      if (!localFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      const QStringList files = localFiles(e->mimeData());
      // A drop is accepted even without local files; DropFiles then ignores the empty list.
      e->acceptProposedAction();
      DropFiles(files);
      return true;
    }
  }
  if ((watched == picView || watched == picTable) && event->type() == QEvent::Wheel) {
    // Wheel turns go to the scroll bar, which moves the picture through valueChanged.
    QApplication::sendEvent(vscView, event);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
