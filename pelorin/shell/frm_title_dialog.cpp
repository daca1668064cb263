/*
 * Builds the start-up splash window: the title art fixes the window size, a version caption is
 * drawn outlined near its bottom-right corner, and the window is centred on the primary screen. A
 * left click on the picture hides it, and showNow forces an immediate paint.
 */
#include "shared/outlined_text.h"
#include "frm_title_dialog.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "pelorin/playback/surface.h"
#include "pelorin/shell/app_art.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "shared/fonts.h"
#include "shared/picture_box.h"

namespace titleDialog {

QString captionText() { return mdlSSTP::VersionText() + QStringLiteral(" starting..."); }

}  // namespace titleDialog

frmTitleDialog::frmTitleDialog(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Pelorin"));
  setWindowIcon(ProgramIcon());
  picTitle = new PictureBox(this);
  Form_Load();
  connect(picTitle, &PictureBox::mouseReleased, this, [this](Qt::MouseButton button, int x, int y) {
    // A click is a press and a release of the left button over the picture.
    if (button == Qt::LeftButton && picTitle->rect().contains(x, y)) picTitle_Click();
  });
}

void frmTitleDialog::Form_Load() {
  registerFontSubstitutions();
  const QImage art = TitlePicture();
  // The window takes exactly the art's size, and the picture box covers it from the origin.
  setFixedSize(art.size());
  picTitle->setGeometry(0, 0, art.width(), art.height());
  picTitle->paintPicture(art, art.rect(), art.rect());

  QFont font(QString::fromUtf16(kPGothicFont));
  font.setPixelSize(pointsToPixels(titleDialog::kCaptionPointSize));
  // Crisp glyphs keep the one-pixel outline clean; blended edges would smear it.
  font.setStyleStrategy(QFont::NoAntialias);
  picTitle->setDrawFont(font);
  // The caption's start is measured back from the picture's right and bottom edges. On a 400×300
  // picture it begins at (284, 278).
  DrawOutlinedText(*picTitle, picTitle->scaleWidth() - titleDialog::kCaptionFromRight,
                               picTitle->scaleHeight() - titleDialog::kCaptionFromBottom,
                               titleDialog::captionText(), QColor(0, 0, 128), QColor(255, 255, 255));

  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) {
    QRect area = screen->availableGeometry();
    // Falls back to the full screen geometry when the available area is reported as empty.
    if (area.isEmpty()) area = screen->geometry();
    // Moves the window's centre onto the area's centre.
    move(area.center() - rect().center());
  }
}

void frmTitleDialog::showNow() {
  show();
  raise();
  // repaint paints synchronously, unlike update, which only schedules a paint.
  repaint();
}

void frmTitleDialog::picTitle_Click() { hide(); }
