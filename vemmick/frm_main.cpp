/*
 * The main window of the checker. LoadDefinition runs the check into checked_, fills the ghost
 * labels via ShowGhostData, and calls DrawSurfaceSheet, which renders sheet_ and lays out the
 * scrolling view. Both reports decide whether the error button is shown and feed the frmErrmsg
 * window through ReportText. On the sheet, moving the mouse places an eight-widget cell frame, a
 * left drag scrolls, and a right click sends a surface test to the running ghost named by
 * ghostPair_. Form_Load gives the SSTP client this window and its options, so it must run before
 * any definition is loaded.
 */
#include "frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <cstdio>

#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/suite_folder.h"
#include "shared/elided_label.h"
#include "shared/message_box.h"
#include "shared/sstp_client.h"
#include "shared/text.h"
#include "vemmick/frm_errmsg.h"
#include "vemmick/ghost_data.h"
#include "vemmick/vemmick_icon.h"

namespace {

// Layout constants: the outer margin, the top of the sheet view, and the minimum width in twips,
// turned into pixels by rounding up in buildControls.
constexpr int kMargin = 8;
constexpr int kViewTop = 236;
constexpr int kMinWidthTwips = 9600;
// The file label shows this text while no definition is loaded.
const QString kNoFile = QStringLiteral(" --- ");

// Values are as long as the definition makes them: a long one is shortened, whole in its tip.
QLabel* valueLabel(QWidget* parent, const char* name, Qt::TextElideMode mode = Qt::ElideRight) {
  auto* l = new ElidedLabel(parent, mode);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}

QLabel* captionLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  // Captions are 84 wide; the value labels start at x 96, to the right of them.
  l->setGeometry(x, y, 84, 18);
  l->setStyleSheet(QStringLiteral("color: #405070;"));
  return l;
}

void setWithTip(QLabel* l, const QString& text, const QString& tip) {
  l->setText(text);
  l->setToolTip(tip);
}

// The logo: our icon on white for the AND step, a white silhouette on black for the OR step.
QImage makeLogo() {
  // The logo is 96 x 64. Its left half is the icon on white, drawn 8 pixels down. Its right half
  // is black, with white wherever the icon has any opacity. drawLogo cuts it into these two masks.
  QImage logo(96, 64, QImage::Format_RGB32);
  logo.fill(Qt::black);
  const QImage art = VemmickIconImage(48);
  QPainter p(&logo);
  p.fillRect(0, 0, 48, 64, Qt::white);
  p.drawImage(0, 8, art);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if (qAlpha(art.pixel(x, y)) > 0) logo.setPixel(48 + x, 8 + y, qRgb(255, 255, 255));
  return logo;
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Vemmick"));
  setWindowIcon(QIcon(QPixmap::fromImage(VemmickIconImage(64))));
  setAcceptDrops(true);
  picLogo = makeLogo();
  buildControls();
  // The error window gets a callback rather than a text, so its timer can read the current
  // reports. The Qt::Window flag makes it a top-level window owned by this form.
  errmsg = new frmErrmsg([this] { return ReportText(); }, this);
  // Cancel gives nullopt; Ok gives the typed text, which may be empty, and the new-ghost command
  // refuses an empty answer just like Cancel.
  ask_ = [this](const QString& title, const QString& prompt, const QString& def) -> std::optional<QString> {
    bool ok = false;
    const QString answer = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, def, &ok);
    if (!ok) return std::nullopt;
    return answer;
  };
}

frmMain::~frmMain() = default;

void frmMain::buildControls() {
  // The background box spans the whole window, sized in resizeEvent, and is lowered so every
  // control draws above the logo.
  picBack = new PictureBox(this);
  picBack->setBackColor(palette().color(QPalette::Window));
  picBack->lower();

  // All the buttons share one row at y kMargin, 26 pixels high; only x and width differ.
  auto button = [this](QPushButton*& b, const char* name, const QString& text, int x, int w) {
    b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, kMargin, w, 26);
  };
  button(cmdLoad, "cmdLoad", QStringLiteral("読み込み"), kMargin, 88);
  button(cmdReload, "cmdReload", QStringLiteral("リロード"), 100, 88);
  button(cmdNew, "cmdNew", QStringLiteral("新規作成"), 192, 88);
  button(cmdModify, "cmdModify", QStringLiteral("PLGファイルを修正"), 284, 136);
  button(cmdShowErr, "cmdShowErr", QStringLiteral("エラー表示"), 424, 96);
  button(cmdEnd, "cmdEnd", QStringLiteral("終了"), 540, 88);
  connect(cmdLoad, &QPushButton::clicked, this, &frmMain::cmdLoad_Click);
  connect(cmdReload, &QPushButton::clicked, this, &frmMain::cmdReload_Click);
  connect(cmdNew, &QPushButton::clicked, this, &frmMain::NewGhostCommand);
  connect(cmdModify, &QPushButton::clicked, this, &frmMain::cmdModify_Click);
  connect(cmdShowErr, &QPushButton::clicked, this, &frmMain::cmdShowErr_Click);
  connect(cmdEnd, &QPushButton::clicked, this, &frmMain::cmdEnd_Click);

  lblFileName = valueLabel(this, "lblFileName", Qt::ElideMiddle);
  lblFileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lblFileName->setGeometry(kMargin, 40, 620, 22);
  lblFileName->setText(kNoFile);

  frameGhostData = new QGroupBox(QStringLiteral("Ghost"), this);
  frameGhostData->setObjectName(QStringLiteral("frameGhostData"));
  frameGhostData->setGeometry(kMargin, 66, 620, 142);
  QWidget* f = frameGhostData;
  const int c1 = 10, v1 = 96, c2 = 330, v2 = 416;
  captionLabel(f, QStringLiteral("ghostname"), c1, 20);
  lblGhostname = valueLabel(f, "lblGhostname");
  lblGhostname->setGeometry(v1, 20, 500, 18);
  captionLabel(f, QStringLiteral("sakura"), c1, 40);
  captionLabel(f, QStringLiteral("unyu"), c1, 60);
  captionLabel(f, QStringLiteral("user"), c1, 80);
  for (int i = 0; i < 3; ++i) {
    // The name given to valueLabel is replaced at once by lblName0 to lblName2.
    lblName[i] = valueLabel(f, "lblName");
    lblName[i]->setObjectName(QStringLiteral("lblName%1").arg(i));
    lblName[i]->setGeometry(v1, 40 + 20 * i, 110, 18);
  }
  lblSakura2 = valueLabel(f, "lblSakura2");
  lblSakura2->setGeometry(210, 40, 116, 18);
  lblUserNameDef = valueLabel(f, "lblUserNameDef");
  lblUserNameDef->setText(QStringLiteral("(Pelorin user)"));
  lblUserNameDef->setToolTip(QStringLiteral("%username"));
  lblUserNameDef->setGeometry(210, 80, 116, 18);
  captionLabel(f, QStringLiteral("craftman"), c1, 100);
  lblCraftman = valueLabel(f, "lblCraftman");
  lblCraftman->setGeometry(v1, 100, 230, 18);
  captionLabel(f, QStringLiteral("url"), c1, 120);
  lblURL = valueLabel(f, "lblURL");
  lblURL->setGeometry(v1, 120, 230, 18);
  captionLabel(f, QStringLiteral("hpname"), c2, 40);
  lblHpName = valueLabel(f, "lblHpName");
  lblHpName->setGeometry(v2, 40, 196, 18);
  captionLabel(f, QStringLiteral("update"), c2, 60);
  lblUpdate = valueLabel(f, "lblUpdate");
  lblUpdate->setGeometry(v2, 60, 196, 18);
  captionLabel(f, QStringLiteral("sakura-action"), c2, 80);
  lblSakuraAct = valueLabel(f, "lblSakuraAct");
  lblSakuraAct->setGeometry(v2, 80, 196, 18);
  captionLabel(f, QStringLiteral("supported"), c2, 100);
  lblSupport = valueLabel(f, "lblSupport");
  lblSupport->setGeometry(v2, 100, 196, 18);
  captionLabel(f, QStringLiteral("surfacefile"), c2, 120);
  lblSurface = valueLabel(f, "lblSurface", Qt::ElideMiddle);
  lblSurface->setGeometry(v2, 120, 196, 18);

  lblInfo = valueLabel(this, "lblInfo");
  lblInfo->setGeometry(kMargin, 212, 620, 20);

  picView = new QWidget(this);
  picView->setObjectName(QStringLiteral("picView"));
  // The starting view is a 480 x 384 sheet with a 2-pixel border on each side; layOutSheet resizes
  // it to each new sheet.
  picView->setGeometry(kMargin, kViewTop, 484, 388);
  picView->setAutoFillBackground(true);
  QPalette pv = picView->palette();
  pv.setColor(QPalette::Window, QColor(64, 64, 64));
  picView->setPalette(pv);
  picData = new PictureBox(picView);
  picData->setObjectName(QStringLiteral("picData"));
  picData->setGeometry(2, 2, 480, 384);
  picData->setMouseTracking(true);
  // lineC[0..3] are the black lines and lineC[4..7] the green ones. They ignore the mouse, so
  // moves and presses reach picData beneath them.
  for (int i = 0; i < 8; ++i) {
    lineC[i] = new QWidget(picData);
    lineC[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineC[i]->setAutoFillBackground(true);
    QPalette lp = lineC[i]->palette();
    lp.setColor(QPalette::Window, i < 4 ? QColor(0, 0, 0) : QColor(0, 255, 0));
    lineC[i]->setPalette(lp);
  }
  // picData's own coordinates are those of the sheet; the rules work in the view's.
  connect(picData, &PictureBox::mousePressed, this,
          [this](Qt::MouseButton b, int x, int y) { picView_MouseDown(b, x + picData->x() - 2, y + picData->y() - 2); });
  connect(picData, &PictureBox::mouseMoved, this,
          [this](Qt::MouseButtons b, int x, int y) { picView_MouseMove(b, x + picData->x() - 2, y + picData->y() - 2); });
  connect(picData, &PictureBox::mouseReleased, this,
          [this](Qt::MouseButton b, int x, int y) { picView_MouseUp(b, x + picData->x() - 2, y + picData->y() - 2); });

  VScroll = new QScrollBar(Qt::Vertical, this);
  VScroll->setObjectName(QStringLiteral("VScroll"));
  connect(VScroll, &QScrollBar::valueChanged, this, &frmMain::VScroll_Change);

  cmdSufReload = new QPushButton(QStringLiteral("リロード"), this);
  cmdSufReload->setObjectName(QStringLiteral("cmdSufReload"));
  // Reloading the surface only redraws the sheet from the last check; the definition is not read
  // again.
  connect(cmdSufReload, &QPushButton::clicked, this, &frmMain::DrawSurfaceSheet);

  // Twips are turned into pixels by rounding up: with 15 twips per pixel, 9600 gives 640.
  setMinimumWidth((kMinWidthTwips + platform::twipsPerPixelX() - 1) / platform::twipsPerPixelX());
  resize(minimumWidth(), kViewTop + 100);
}

void frmMain::Form_Load(const QString& commandLineFile) {
  // A window endpoint that failed to open is reported on stderr, and the form still starts.
  if (!endpoint_.isOpen()) std::fprintf(stderr, "vemmick: %s\n", qPrintable(endpoint_.error()));
  mdlSstpClient::SetClientOptions({/*fmoLinesRead*/ 1045, /*marker*/ QString(), /*keepSummary*/ false, /*closingNul*/ true});
  mdlSstpClient::SetClientWindow(endpoint_.handle());
  // The form starts as with no file: ghost frame, view, scroll bar and surface reload hidden, and
  // file-bound buttons disabled.
  frameGhostData->hide();
  picView->hide();
  VScroll->hide();
  cmdSufReload->hide();
  currentFile_.clear();
  lblFileName->setText(kNoFile);
  cmdShowErr->hide();
  cmdModify->setEnabled(false);
  cmdReload->setEnabled(false);
  cmdSufReload->setEnabled(false);
  fitWindow();
  // Only an existing file from the command line is loaded, by its absolute path, so the label and
  // Reload see the full path.
  if (!commandLineFile.isEmpty() && QFileInfo(commandLineFile).isFile()) LoadDefinition(QFileInfo(commandLineFile).absoluteFilePath());
}

// The definition report comes first and the picture report after it, in the order the error window
// shows them.
QString frmMain::ReportText() const { return checked_.DefinitionReport.Text() + sheet_.Measure.PictureReport.Text(); }

// The error button shows whenever either report has findings.
void frmMain::updateErrorButton() { cmdShowErr->setVisible(!checked_.DefinitionReport.isEmpty() || !sheet_.Measure.PictureReport.isEmpty()); }

void frmMain::LoadDefinition(const QString& path) {
  checked_ = mdlChecker::CheckDefinition(path);
  // The old picture report is cleared first, so a failed load does not keep the last sheet's
  // findings in the button or the error window.
  sheet_.Measure.PictureReport = {};
  if (checked_.Loaded) {
    currentFile_ = path;
    ShowGhostData();
    frameGhostData->show();
    cmdModify->setEnabled(true);
    cmdReload->setEnabled(true);
    cmdSufReload->setEnabled(true);
    DrawSurfaceSheet();
  } else {
    currentFile_.clear();
    frameGhostData->hide();
    picView->hide();
    VScroll->hide();
    cmdSufReload->hide();
    cmdModify->setEnabled(false);
    cmdReload->setEnabled(false);
    cmdSufReload->setEnabled(false);
    lblFileName->setText(kNoFile);
    lblFileName->setToolTip(QString());
    lblInfo->clear();
    updateErrorButton();
    fitWindow();
    // The message comes after the form has been reset, so it appears over the empty form.
    suiteBox::message(QStringLiteral("PLG3のフォーマットで書かれた定義ファイルではありません。"), suiteBox::Icon::None, QStringLiteral("Loading"));
    return;
  }
  updateErrorButton();
}

void frmMain::ShowGhostData() {
  const mdlGhostData::GhostDataTexts t = mdlGhostData::ShowGhostData(checked_.Ghost, currentFile_);
  setWithTip(lblFileName, t.FileName, t.FileName);
  lblGhostname->setText(t.GhostName);
  for (int i = 0; i < 3; ++i) setWithTip(lblName[i], t.Name[i], t.Name[i]);
  lblUserNameDef->setVisible(t.UserNameDefault);
  lblSakura2->setText(t.Sakura2);
  setWithTip(lblCraftman, t.Craftman, t.Craftman);
  setWithTip(lblURL, t.Url, t.Url);
  setWithTip(lblUpdate, t.Update, t.Update);
  setWithTip(lblSurface, t.Surface, t.Surface);
  lblHpName->setText(t.HpName);
  setWithTip(lblSakuraAct, t.SakuraAct.word, t.SakuraAct.tip);
  setWithTip(lblSupport, t.Support.word, t.Support.tip);
  // The pair is kept for right clicks, which send it as the target ghost.
  ghostPair_ = mdlGhostData::GhostPair(checked_.Ghost);
}

void frmMain::DrawSurfaceSheet() {
  // picData is hidden while the new sheet is built, then shown with it.
  picData->hide();
  lblInfo->clear();
  sheet_.Measure.PictureReport = {};
  sheet_ = mdlSurfaceSheet::DrawSurfaceSheet(checked_.Ghost);
  // The view is laid out before the picture is set, so picData already has the new sheet's size
  // and sits at the top.
  layOutSheet();
  picData->image() = sheet_.Sheet;
  picData->update();
  picData->show();
  picView->show();
  VScroll->show();
  cmdSufReload->show();
  // Parking the frame at (-49, -65) puts all its lines outside the picture, as FrameAt's floor
  // division shows, so no frame is visible until the mouse moves.
  placeFrame(-49, -65);
  // The info line depends on whether a running ghost has this definition's sakura name.
  const bool running = mdlChecker::RunningGhostHasSakura(checked_.Ghost.SakuraName);
  lblInfo->setText(sheet_.Measure.InfoLine(running));
  updateErrorButton();
  fitWindow();
}

void frmMain::layOutSheet() {
  const QSize sheet = sheet_.Sheet.size();
  picData->setGeometry(2, 2, sheet.width(), sheet.height());
  picView->setGeometry(kMargin, kViewTop, sheet_.ViewWidth, sheet_.ViewHeight);
  // Signals are blocked so resetting the value to 0 does not run VScroll_Change; the setGeometry
  // above already put picData at the top.
  VScroll->blockSignals(true);
  VScroll->setRange(0, sheet_.ScrollMax);
  VScroll->setValue(0);
  VScroll->blockSignals(false);
  VScroll->setEnabled(sheet_.ScrollEnabled);
  // The scroll bar is 16 wide, 1 pixel right of the view; the surface reload button starts 24 past
  // the bar's left edge, leaving 8 pixels between them.
  VScroll->setGeometry(picView->x() + picView->width() + 1, picView->y(), 16, picView->height());
  cmdSufReload->setGeometry(VScroll->x() + 24, picView->y(), 80, 26);
}

void frmMain::fitWindow() {
  // Without a sheet, the window ends 80 below the ghost frame. With the sheet view, it ends 76
  // below the view and is widened to take in the reload button. isVisibleTo is used because the
  // window itself may not be shown yet.
  int w = lblFileName->x() + lblFileName->width() + kMargin;
  int h = frameGhostData->y() + frameGhostData->height() + 80;
  if (picView->isVisibleTo(this)) {
    w = std::max(w, cmdSufReload->x() + cmdSufReload->width() + kMargin);
    h = picView->y() + picView->height() + 76;
  }
  resize(std::max(w, minimumWidth()), h);
}

void frmMain::placeFrame(int x, int y) {
  // The lines are children of picData, so they move with the picture when it scrolls, and FrameAt
  // gets the scroll value to find the cell under the mouse.
  const mdlSurfaceSheet::FrameLines f = mdlSurfaceSheet::FrameAt(x, y, VScroll->value(), sheet_.Sheet.size());
  for (int i = 0; i < 4; ++i) {
    const QLine& l = f.line[i];
    // The dark lines are wider, so the green one inside them shows on any picture.
    const bool vertical = i < 2;
    // The black line is 3 pixels wide, centred on the green 1-pixel line. The lengths add 1
    // because both end points are drawn: a line from y 0 to 640 is 641 pixels tall.
    const QRect wide = vertical ? QRect(l.x1() - 1, l.y1(), 3, l.y2() - l.y1() + 1) : QRect(l.x1(), l.y1() - 1, l.x2() - l.x1() + 1, 3);
    const QRect thin = vertical ? QRect(l.x1(), l.y1(), 1, l.y2() - l.y1() + 1) : QRect(l.x1(), l.y1(), l.x2() - l.x1() + 1, 1);
    lineC[i]->setGeometry(wide);
    lineC[i + 4]->setGeometry(thin);
    lineC[i]->show();
    lineC[i + 4]->show();
    // The green line must stay above the black one drawn at the same place.
    lineC[i + 4]->raise();
  }
}

void frmMain::picView_MouseDown(Qt::MouseButton button, int x, int y) {
  if (button == Qt::LeftButton) {
    // A drag only starts when the sheet can scroll. The start value and start y are kept, so each
    // move is measured from the press point and not from the last move.
    if (VScroll->isEnabled()) {
      dragValue_ = VScroll->value();
      dragY_ = y;
      dragging_ = true;
      picData->setCursor(Qt::SizeVerCursor);
    } else {
      dragging_ = false;
      picData->unsetCursor();
    }
  } else if (button == Qt::RightButton) {
    // The sprite index takes the scroll into account. A sprite beyond the table makes SurfaceTest
    // do nothing, and its result is not used here.
    const int sprite = mdlSurfaceSheet::SpriteAt(x, y, VScroll->value(), sheet_.Sheet.width());
    mdlSurfaceSheet::SurfaceTest(sprite, sheet_.Measure.SurfaceOfSprite, ghostPair_);
  }
}

void frmMain::picView_MouseMove(Qt::MouseButtons, int x, int y) {
  // While dragging, the frame stays where it is and only the scroll value follows the mouse.
  if (dragging_) {
    VScroll->setValue(mdlSurfaceSheet::DragScrollValue(dragValue_, dragY_, y, VScroll->minimum(), VScroll->maximum()));
    return;
  }
  placeFrame(x, y);
}

void frmMain::picView_MouseUp(Qt::MouseButton, int, int) {
  dragging_ = false;
  picData->unsetCursor();
}

// Each step moves the picture up by kScrollStep pixels; the tests show 64 pixels for two steps.
void frmMain::VScroll_Change(int value) { picData->move(2, 2 - mdlSurfaceSheet::kScrollStep * value); }

void frmMain::cmdLoad_Click() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("PLG定義ファイル"), platform::suiteFolder(),
                                                    QStringLiteral("ゴースト定義ファイル(*.txt);;全てのファイル(*.*)"));
  // A cancelled dialog gives an empty path, and nothing is loaded.
  if (path.isEmpty()) return;
  LoadDefinition(path);
}

// The path is read back from the file label and trimmed of blanks. The button is disabled while
// the label shows kNoFile.
void frmMain::cmdReload_Click() { LoadDefinition(text::trimBlanks(lblFileName->text())); }

void frmMain::cmdModify_Click() {
  // If the file has gone since it was loaded, nothing is opened.
  if (currentFile_.isEmpty() || !QFileInfo(currentFile_).isFile()) return;
  platform::openWithDesktop(currentFile_, platform::suiteFolder());
}

void frmMain::cmdShowErr_Click() {
  // The text is rebuilt before the window appears, because the window's timer does nothing while
  // it is hidden.
  errmsg->Form_Load();
  errmsg->show();
  errmsg->raise();
}

void frmMain::cmdEnd_Click() { close(); }

void frmMain::NewGhostCommand() {
  const QString path = mdlNewGhost::NewGhostCommand(platform::suiteFolder(), ask_);
  if (path.isEmpty()) return;
  LoadDefinition(path);
  // Opened even when it did not load: a kept file that fails the check is what needs editing.
  if (QFileInfo(path).isFile()) platform::openWithDesktop(path, platform::suiteFolder());
}

void frmMain::DropFiles(const QStringList& paths) {
  // Dropping no files or several files is refused with a message, and the loaded definition stays.
  if (paths.size() != 1) {
    suiteBox::message(QStringLiteral("１個のファイルを入れてください。"));
    return;
  }
  LoadDefinition(paths.front());
}

void frmMain::dragEnterEvent(QDragEnterEvent* e) {
  // Any drag carrying URLs is accepted here; dropEvent keeps only local files.
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* e) {
  QStringList paths;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) paths << u.toLocalFile();
  // A drop with no local files is ignored without a message.
  if (paths.isEmpty()) return;
  e->acceptProposedAction();
  DropFiles(paths);
}

void frmMain::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  picBack->setGeometry(rect());
  // The logo is redrawn for each new size, so it stays at the bottom-right corner.
  drawLogo();
}

void frmMain::drawLogo() {
  picBack->cls();
  const int w = picBack->scaleWidth();
  const int h = picBack->scaleHeight();
  // A window with no area has nothing to draw the logo on.
  if (w <= 0 || h <= 0) return;
  // The masks are laid over the whole area: black leaves OR alone, white leaves AND alone.
  QImage orMask(w, h, QImage::Format_RGB32);
  orMask.fill(Qt::black);
  QImage andMask(w, h, QImage::Format_RGB32);
  andMask.fill(Qt::white);
  {
    QPainter p(&orMask);
    // Both masks put their half of the logo at the same spot, 60 from the right edge and 70 from
    // the bottom.
    p.drawImage(QPoint(w - 60, h - 70), picLogo, QRect(48, 0, 48, 64));
  }
  {
    QPainter p(&andMask);
    p.drawImage(QPoint(w - 60, h - 70), picLogo, QRect(0, 0, 48, 64));
  }
  // OR first whitens the icon's silhouette, then AND lays the icon drawn on white into it, so the
  // icon shows over the background colour.
  picBack->blendOr(orMask);
  picBack->blendAnd(andMask);
}

void frmMain::closeEvent(QCloseEvent* e) {
  // The error window is a separate top-level window, so it is closed explicitly, and quit ends the
  // event loop even if other windows are still open.
  errmsg->close();
  QWidget::closeEvent(e);
  QApplication::quit();
}
