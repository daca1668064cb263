/*
 * Shows the sprite sheet of the ghost whose index mdlKavrel holds for the viewer. Each show or
 * activation reloads that ghost's surface picture and draws the surface-number labels onto a copy.
 * It then sizes the frame, viewport, scroll bar and window from the layout mdlSheetLabels
 * computes. The labelled image sits in picData inside a clipped viewport. The scroll bar slides
 * picData up by kScrollStep pixels per step, and a mouse drag sets the scroll value through
 * DragValue. A double click hides the dialog.
 */
#include "frm_picture_viewer.h"

#include <QEvent>
#include <QFrame>
#include <QScrollBar>
#include <QScreen>

#include "kavrel/kavrel_icon.h"
#include "kavrel/kavrel_state.h"
#include "kavrel/sheet_labels.h"
#include "shared/ghost_def.h"
#include "shared/picture_box.h"

frmPictureViewer::frmPictureViewer(QWidget* parent) : QDialog(parent) {
  setWindowIcon(QIcon(QPixmap::fromImage(KavrelIconImage(64))));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  picView = new QFrame(this);
  picView->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picView->setLineWidth(2);
  picView->move(0, 0);
  // The viewport sits inside the 2-pixel sunken border. picData moves within it and is clipped
  // there instead of painting over the frame.
  viewport = new QWidget(picView);
  viewport->move(2, 2);
  picData = new PictureBox(viewport);
  picData->setBackColor(QColor(255, 255, 255));
  picData->move(0, 0);
  VScroll = new QScrollBar(Qt::Vertical, this);
  VScroll->setSingleStep(1);
  VScroll->setPageStep(1);
  connect(VScroll, &QScrollBar::valueChanged, this, &frmPictureViewer::VScroll_Change);
  // picData's own y shifts as it moves during a drag. Adding picData->y() gives a y in viewport
  // terms, which stays steady while the picture scrolls.
  connect(picData, &PictureBox::mousePressed, this, [this](Qt::MouseButton, int, int y) { picData_MouseDown(y + picData->y()); });
  connect(picData, &PictureBox::mouseMoved, this, [this](Qt::MouseButtons, int, int y) { picData_MouseMove(y + picData->y()); });
  connect(picData, &PictureBox::mouseReleased, this, [this](Qt::MouseButton, int, int) { picData_MouseUp(); });
  connect(picData, &PictureBox::doubleClicked, this, [this](Qt::MouseButton, int, int) { picData_DblClick(); });
  resize(212, 196);
}

bool frmPictureViewer::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QDialog::event(e);
}

void frmPictureViewer::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Form_Activate();
}

void frmPictureViewer::Form_Activate() {
  picData->cls();
  // The old centre is taken only when the window is already shown, so the resized window can be
  // put back around it. On first show the window is not moved.
  const QPoint centre = isVisible() ? frameGeometry().center() : QPoint();
  const mdlGhost::GhostRecord g = mdlGhost::GetGhost(mdlKavrel::PictureViewerGhost());
  // A sheet that cannot be loaded leaves the cleared view, size and caption as they were.
  if (!mdlKavrel::LoadSurfacePicture(picDataSrc, g.SurfaceFilePath)) return;

  // Labels go on a copy, so picDataSrc stays the plain sheet.
  QImage data = picDataSrc;
  mdlSheetLabels::DrawSheetLabels(
      data, mdlSheetLabels::SheetLabels(mdlKavrel::PictureViewerGhost(), data.width(), data.height()));
  picData->resize(data.size());
  picData->image() = data;
  picData->move(0, 0);

  const mdlSheetLabels::ViewerLayout l = mdlSheetLabels::LayoutFor(data.size());
  picView->resize(l.view);
  // The viewport is 4 pixels smaller each way: 2 for the border on each side.
  viewport->resize(l.view.width() - 4, l.view.height() - 4);
  // Blocking signals keeps VScroll_Change from running on the reset. picData was already moved to
  // the top above.
  VScroll->blockSignals(true);
  VScroll->setRange(0, l.scrollMax);
  VScroll->setValue(0);
  VScroll->blockSignals(false);
  VScroll->setEnabled(l.scrollEnabled);
  setFixedSize(l.inner);
  VScroll->setGeometry(l.scrollBar);
  setWindowTitle(g.SakuraName);
  if (!centre.isNull()) {
    QRect frame = frameGeometry();
    frame.moveCenter(centre);
    move(frame.topLeft());
  }
  picData->refresh();
}

// Value 3, for example, puts the image at y = −3 × kScrollStep.
void frmPictureViewer::VScroll_Change(int value) { picData->move(0, -mdlSheetLabels::kScrollStep * value); }

// A drag starts only when the sheet can scroll. It records the starting scroll value and y for
// DragValue.
void frmPictureViewer::picData_MouseDown(int viewY) {
  if (VScroll->isEnabled()) {
    dragging_ = true;
    dragValue_ = VScroll->value();
    dragY_ = viewY;
    picData->setCursor(Qt::SizeVerCursor);
  } else {
    dragging_ = false;
    picData->unsetCursor();
  }
}

void frmPictureViewer::picData_MouseMove(int viewY) {
  if (!dragging_) return;
  // DragValue works out the new value from the start value, start y and current y within the
  // scroll bar's range.
  VScroll->setValue(mdlSheetLabels::DragValue(dragValue_, dragY_, viewY, VScroll->minimum(), VScroll->maximum()));
}

void frmPictureViewer::picData_MouseUp() {
  dragging_ = false;
  picData->unsetCursor();
}

void frmPictureViewer::picData_DblClick() { hide(); }
