/*
 * Drives the all-ghost overview dialog. On show or activation, and only when the shared stale flag
 * is set, it reloads the surface choices and rebuilds the grid image picBack through mdlImgList.
 * It then paints one window of that grid into picMain, picked by the scroll bar. Mouse movement
 * maps to a grid cell, moves the two frame shapes and fills the detail labels. Clicks either
 * scroll, open a ghost's definition, or hand the ghost's index to the picture viewer through
 * mdlKavrel and the showPictureViewer callback. busy_ makes the mouse, scroll and save handlers
 * return while a rebuild pumps events.
 */
#include "frm_img_list.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "kavrel/ghost_lines.h"
#include "kavrel/kavrel_icon.h"
#include "kavrel/kavrel_state.h"
#include "kavrel/link_pages.h"
#include "platform/suite_folder.h"
#include "shared/elided_label.h"
#include "shared/ghost_def.h"
#include "shared/message_box.h"
#include "shared/picture_box.h"
#include "shared/text.h"

using mdlGhostLines::kCrLf;

frmImgList::frmImgList(QWidget* parent) : QDialog(parent) {
  setWindowIcon(QIcon(QPixmap::fromImage(KavrelIconImage(64))));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // The default choice gives the title until initialise and Rebuild set the real one.
  setWindowTitle(mdlImgList::Caption(mdlImgList::kDefaultChoice));
  // The button column is as wide as its longest caption needs in a Japanese desktop's font.
  setFixedSize(660, 540);

  picMain = new PictureBox(this);
  picMain->setGeometry(4, 4, mdlImgList::kViewWidth, mdlImgList::kViewHeight);
  picMain->setBackColor(Qt::black);
  picMain->setMouseTracking(true);
  VScroll = new QScrollBar(Qt::Vertical, this);
  VScroll->setGeometry(510, 4, 17, mdlImgList::kViewHeight);
  VScroll->setRange(0, 0);
  // DrawView multiplies the value by kPitchY, so one scroll unit is one grid row and a page click
  // moves a single row.
  VScroll->setPageStep(1);
  // Redrawn when the thumb is let go, not while it moves.
  VScroll->setTracking(false);
  // Both frames get the same geometry over a hovered cell: a 3-pixel red one and a 1-pixel white
  // one. Shape[0] alone is also moved onto the scroll zones.
  for (int i = 0; i < 2; ++i) {
    Shape[i] = new ShapeBox(picMain);
    Shape[i]->setBorderColor(i == 0 ? QColor(255, 0, 0) : QColor(255, 255, 255));
    Shape[i]->setBorderWidth(i == 0 ? 3 : 1);
    Shape[i]->hide();
  }

  Label1 = new QLabel(QStringLiteral("Surface"), this);
  Label1->setGeometry(534, 8, 90, 16);
  cmbSufID = new QComboBox(this);
  cmbSufID->setEditable(true);
  // What is typed is the number asked for: completing "3" from the list would make it 30.
  cmbSufID->setCompleter(nullptr);
  cmbSufID->setGeometry(534, 26, 120, 24);
  cmdRefresh = new QPushButton(QStringLiteral(u"再描画"), this);
  cmdRefresh->setGeometry(534, 54, 120, 28);
  cmdSave = new QPushButton(QStringLiteral(u"画像保存"), this);
  cmdSave->setGeometry(534, 330, 120, 28);
  cmdEachSave = new QPushButton(QStringLiteral(u"ビューワーズリンク"), this);
  cmdEachSave->setGeometry(534, 362, 120, 28);
  cmdClose = new QPushButton(QStringLiteral(u"閉じる"), this);
  cmdClose->setGeometry(534, 400, 120, 28);

  // White panel under the grid that holds the hovered ghost's names, maker and file paths.
  Shape1 = new QFrame(this);
  Shape1->setGeometry(4, 432, 652, 104);
  Shape1->setAutoFillBackground(true);
  QPalette white = Shape1->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  Shape1->setPalette(white);
  for (int i = 0; i < 2; ++i) {
    // Names and paths are as long as users make them.
    lblShosai[i] = new ElidedLabel(Shape1, Qt::ElideRight);
    lblFilename[i] = new ElidedLabel(Shape1, Qt::ElideMiddle);
    lblFilename[i]->setPalette(white);
    lblShosai[i]->setPalette(white);
  }
  lblShosai[1]->setGeometry(6, 2, 640, 20);
  QFont bold = lblShosai[1]->font();
  bold.setBold(true);
  lblShosai[1]->setFont(bold);
  lblShosai[0]->setGeometry(6, 22, 640, 36);
  lblFilename[0]->setGeometry(6, 60, 640, 18);
  lblFilename[1]->setGeometry(6, 80, 640, 18);

  // picMain's own pixel coordinates go straight to the handlers, which map them to grid cells.
  connect(picMain, &PictureBox::mouseMoved, this, [this](Qt::MouseButtons, int x, int y) { picMain_MouseMove(x, y); });
  connect(picMain, &PictureBox::mousePressed, this, [this](Qt::MouseButton b, int x, int y) { picMain_MouseDown(b, x, y); });
  // While a rebuild runs, value changes don't redraw. Rebuild sets the value with signals blocked
  // and then draws by itself.
  connect(VScroll, &QScrollBar::valueChanged, this, [this](int v) {
    if (!busy_) DrawView(v);
  });
  connect(cmdRefresh, &QPushButton::clicked, this, &frmImgList::cmdRefresh_Click);
  connect(cmdSave, &QPushButton::clicked, this, &frmImgList::cmdSave_Click);
  connect(cmdEachSave, &QPushButton::clicked, this, &frmImgList::cmdEachSave_Click);
  connect(cmdClose, &QPushButton::clicked, this, &frmImgList::cmdClose_Click);
}

// A show followed by an activation calls Form_Activate twice. The stale flag makes the second call
// return at once.
bool frmImgList::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QDialog::event(e);
}

void frmImgList::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Form_Activate();
}

void frmImgList::Form_Activate() {
  if (!mdlKavrel::ImageListStale()) return;
  // The flag is cleared before rebuilding, so events pumped during the rebuild that activate the
  // window again don't start a second one.
  mdlKavrel::SetImageListStale(false);
  initialise();
}

// A reload resets the combo box to "--" and the default choice, so a surface number typed earlier
// is dropped.
void frmImgList::initialise() {
  cmbSufID->clear();
  cmbSufID->addItems(mdlImgList::SurfaceItems());
  cmbSufID->setEditText(QStringLiteral("--"));
  choice_ = mdlImgList::kDefaultChoice;
  Rebuild();
}

void frmImgList::setCaption() { setWindowTitle(mdlImgList::Caption(choice_)); }

void frmImgList::Rebuild() {
  // BuildGrid's callback pumps events, so a click can reach Rebuild again mid-build. busy_ turns
  // that call away.
  if (busy_) return;
  busy_ = true;
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(picMain), static_cast<QWidget*>(cmdRefresh)})
    w->setCursor(Qt::WaitCursor);
  // The callback runs once per ghost. It shows progress in the title and pumps events on every
  // 20th index (0, 20, 40, …) so the window stays responsive.
  picBack = mdlImgList::BuildGrid(choice_, [this](int i, int total) {
    setWindowTitle(mdlImgList::LoadingCaption(i, total));
    if (i % 20 == 0) QApplication::processEvents();
  });
  busy_ = false;
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(picMain), static_cast<QWidget*>(cmdRefresh)})
    w->unsetCursor();
  // With signals blocked, setting the range and value doesn't trigger the valueChanged redraw.
  // DrawView(0) below draws once instead.
  VScroll->blockSignals(true);
  VScroll->setRange(0, mdlImgList::ScrollMax(mdlGhost::GhostCount()));
  VScroll->setValue(0);
  VScroll->blockSignals(false);
  DrawView(0);
  setCaption();
}

// Copies the kViewWidth by kViewHeight slice of picBack that starts at y = value × kPitchY; for
// example, value 2 starts two row pitches down. Clearing hovered_ and replaying a move at (3, 14)
// makes the hover frame and labels follow the new rows, even if the cell is unchanged.
void frmImgList::DrawView(int value) {
  picMain->cls();
  picMain->paintPicture(picBack, QRect(0, 0, mdlImgList::kViewWidth, mdlImgList::kViewHeight),
                        QRect(0, value * mdlImgList::kPitchY, mdlImgList::kViewWidth, mdlImgList::kViewHeight));
  hovered_ = false;
  picMain_MouseMove(3, 14);
}

void frmImgList::picMain_MouseMove(int x, int y) {
  if (busy_) return;
  const mdlImgList::ViewCell cell = mdlImgList::ViewCellAt(x, y);
  // A move inside the same cell does nothing, so labels and tooltip are set once per cell.
  if (hovered_ && cell == lastHover_) return;
  hovered_ = true;
  lastHover_ = cell;
  // lastHover_ is already updated here, so leaving the ten columns (0–9) and coming back to the
  // same cell still refreshes.
  if (cell.c < 0 || cell.c > 9) return;
  const int v = VScroll->value();
  // Rows 0–5 are the visible ghosts. GhostAt turns the scroll value plus column and row into a
  // ghost index.
  if (cell.r >= 0 && cell.r <= 5) {
    for (ShapeBox* s : Shape) {
      s->setGeometry(mdlImgList::HoverFrame(cell.c, cell.r));
      s->show();
    }
    const mdlImgList::HoverTexts h =
        mdlImgList::HoverOf(mdlImgList::GhostAt(v, cell.c, cell.r), mdlKavrel::ProgramFolder());
    picMain->setToolTip(h.tip);
    lblShosai[1]->setText(h.names);
    // The maker text may hold CRLF pairs; ShownText turns them into plain newlines for the label.
    lblShosai[0]->setText(mdlGhostLines::ShownText(h.maker));
    lblFilename[0]->setText(h.defPath);
    lblFilename[1]->setText(h.sufPath);
  } else if (cell.r < 0 && v > VScroll->minimum()) {
    Shape[0]->setGeometry(mdlImgList::UpperZoneFrame());
  } else if (cell.r > 5 && v < VScroll->maximum()) {
    Shape[0]->setGeometry(mdlImgList::LowerZoneFrame());
  }
}

void frmImgList::picMain_MouseDown(Qt::MouseButton button, int x, int y) {
  if (busy_) return;
  const mdlImgList::ViewCell cell = mdlImgList::ViewCellAt(x, y);
  if (cell.c < 0 || cell.c > 9) return;
  const int v = VScroll->value();
  // ScrollAfterClick returns the new scroll value for a click in a zone. If it differs, setting it
  // redraws through valueChanged, and the click does nothing else.
  const int scrolled = mdlImgList::ScrollAfterClick(v, VScroll->minimum(), VScroll->maximum(), cell.r);
  if (scrolled != v) {
    VScroll->setValue(scrolled);
    return;
  }
  // Only a click on a visible ghost cell opens anything. A right click opens the definition; a
  // left click opens the viewer only if the ghost has a surface file.
  if (cell.r < 0 || cell.r > 5) return;
  const int k = mdlImgList::GhostAt(v, cell.c, cell.r);
  const mdlGhost::GhostRecord g = mdlGhost::GetGhost(k);
  if (button == Qt::RightButton) {
    mdlKavrel::OpenDefinition(g.DefinitionPath);
  } else if (!g.SurfaceFilePath.isEmpty()) {
    mdlKavrel::SetPictureViewerGhost(k);
    if (showPictureViewer) showPictureViewer();
  }
}

void frmImgList::cmdRefresh_Click() {
  // A typed entry that ReadSurfaceChoice can't read falls back to "--" and the default choice. The
  // grid is rebuilt either way.
  const std::optional<int16_t> choice = mdlImgList::ReadSurfaceChoice(cmbSufID->currentText());
  if (choice) {
    choice_ = *choice;
  } else {
    cmbSufID->setEditText(QStringLiteral("--"));
    choice_ = mdlImgList::kDefaultChoice;
  }
  Rebuild();
}

void frmImgList::cmdSave_Click() {
  if (busy_) return;
  // The image path depends on the program folder and the current choice. Yes is the default
  // answer, and any other answer saves nothing.
  const QString path = mdlImgList::GridImagePath(mdlKavrel::ProgramFolder(), choice_);
  if (!suiteBox::askYesNo(QStringLiteral(u"リスト画像を保存しますか？") + kCrLf + kCrLf + QStringLiteral(u"保存先：") + kCrLf + path,
                          suiteBox::Answer::Yes, QStringLiteral("Kavrel")))
    return;
  QString error;
  if (mdlImgList::SaveBitmap(picBack, path, &error))
    suiteBox::message(QStringLiteral(u"画像を保存しました。"), suiteBox::Icon::None, QStringLiteral("Kavrel"));
  else
    suiteBox::message(error + kCrLf + QStringLiteral(u"保存に失敗しました"), suiteBox::Icon::Warning, QStringLiteral("Kavrel"));
}

void frmImgList::cmdEachSave_Click() {
  if (busy_) return;
  const QString index = mdlLinkPages::IndexPath(mdlKavrel::ProgramFolder());
  // If the link index already exists, Yes rebuilds it, No just opens it, and Cancel does nothing.
  if (QFileInfo::exists(index)) {
    const suiteBox::Answer a = suiteBox::show(suiteBox::Request{
        QStringLiteral(u"ビューワーズリンクが存在します。") + kCrLf + QStringLiteral(u"更新しますか？"), QStringLiteral("Kavrel"),
        suiteBox::Icon::Question, suiteBox::Buttons::YesNoCancel, suiteBox::Answer::Yes});
    if (a == suiteBox::Answer::Cancel) return;
    if (a == suiteBox::Answer::No) {
      mdlKavrel::OpenOwnFile(index);
      return;
    }
  }
  // The progress callbacks pump events, so this handler can run again while pages are written. A
  // nested call skips writing and goes straight to opening the index.
  if (!linking_) {
    linking_ = true;
    // The first callback reports per-item progress, pumping events every 20th item. The second
    // runs once before the link output is written.
    const mdlLinkPages::Result r = mdlLinkPages::WriteLinkPages(
        picBack, mdlKavrel::ProgramFolder(),
        [this](int i, int total) {
          setWindowTitle(QStringLiteral("Saving .. ") + text::plainNumber(i) + QStringLiteral(" /") + text::plainNumber(total));
          if (i % 20 == 0) QApplication::processEvents();
        },
        [this] {
          setWindowTitle(QStringLiteral("Saving .. Output Link"));
          QApplication::processEvents();
        });
    linking_ = false;
    // Restores the normal caption after the progress titles.
    setCaption();
    if (!r.ok) {
      suiteBox::message(r.error + kCrLf + QStringLiteral(u"保存に失敗しました"), suiteBox::Icon::Warning, QStringLiteral("Kavrel"));
      // On failure, any index already on disk is still opened.
      if (QFileInfo::exists(index)) mdlKavrel::OpenOwnFile(index);
      return;
    }
  }
  QApplication::processEvents();
  mdlKavrel::OpenOwnFile(index);
}

// The dialog is only hidden, so its grid stays. It is rebuilt on the next show only if the stale
// flag was set meanwhile.
void frmImgList::cmdClose_Click() { hide(); }
