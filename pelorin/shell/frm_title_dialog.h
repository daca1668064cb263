#pragma once
// The small picture Pelorin shows while it starts, with the version written in its corner.
// A click on the picture puts it away early.
#include <QString>
#include <QWidget>

class PictureBox;

namespace titleDialog {

// Where the caption's text starts, counted from the right and bottom edges of the picture.
inline constexpr int kCaptionFromRight = 116;
inline constexpr int kCaptionFromBottom = 22;
inline constexpr int kCaptionPointSize = 8;

// The one-line caption, e.g. "Ver. R0.1.0 starting...".
QString captionText();

}  // namespace titleDialog

class frmTitleDialog : public QWidget {
  Q_OBJECT

 public:
  explicit frmTitleDialog(QWidget* parent = nullptr);

  PictureBox* picTitle;

  // Shows the dialog in the middle of the screen and paints it at once, so that it is seen
  // even while start-up keeps the event loop busy.
  void showNow();

 private:
  void Form_Load();
  void picTitle_Click();
};
