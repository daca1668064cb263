#pragma once
// The log window: the accepted scripts of the log, oldest first, in one of three renderings,
// placed beside the main window at the edge of the screen.
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <array>

class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace logWin {

inline constexpr int kWidthTwips = 6300;
inline constexpr int kLeftFromRightTwips = 6250;
inline constexpr int kMinHeightTwips = 2000;
inline constexpr int kSmallHeightTwips = 2400;
inline constexpr int kTopPixels = 30;
inline constexpr int kEdgePixels = 8;

// The outer rectangle of the log window on a screen area: 30 pixels from its top, at the left
// edge when the main window's centre lies at or right of the area's centre, else at the right;
// the small height when `small`, else down to 30 pixels above the bottom.
QRect logWindowFrame(const QRect& screen, const QPoint& mainCentre, bool small, int twipsPerPixelX, int twipsPerPixelY);

// Text positions counted with CR LF as two characters, as positions in the text box, where
// a line break is one.
int boxPosition(const QString& text, int position);

}  // namespace logWin

class frmLog : public QWidget {
  Q_OBJECT

 public:
  // `mainWindow` (may be null) decides on which side of the screen the log opens.
  explicit frmLog(QWidget* mainWindow = nullptr);
  ~frmLog() override;

  std::array<QRadioButton*, 3> optHeader{};
  QToolButton* cmdJumpLast = nullptr;
  QToolButton* chkMin = nullptr;
  QToolButton* cmdClose = nullptr;
  QPlainTextEdit* txtLog = nullptr;
  // Where the newest entry begins in the log's text (CR LF counted as two).
  int NewestStart = 0;

  // Rebuilds the text from the log and puts the caret on the newest entry.
  void LogRef();
  bool Loaded() const { return loaded_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  void Form_Unload();
  void optHeader_Click(int index);
  void cmdJumpLast_Click();
  void chkMin_Click();
  void placeWindow();
  void moveCaret(int boxPos);

  QWidget* mainWindow_;
  bool loaded_ = false;
  QString shownText_;
};

namespace logWin {

// The menu's "show the log": one log window for the program, loaded when it was not, brought
// to the front and activated.
frmLog* ShowLogWindow(QWidget* mainWindow);

}  // namespace logWin
