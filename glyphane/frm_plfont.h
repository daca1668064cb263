#pragma once
// Glyphane's window: three fonts, eight sliders and a live preview of "myfont.txt".
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "glyphane/font_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class PictureBox;

class frmPLfont : public QWidget {
  Q_OBJECT
 public:
  // Works on the "myfont.txt" of the suite folder, the one the viewer reads.
  explicit frmPLfont(QWidget* parent = nullptr);
  // `folder` is where "myfont.txt" is read and written (ends in "/").
  explicit frmPLfont(const QString& folder, QWidget* parent = nullptr);

  void Form_Load();
  QString FontFilePath() const;

  // How the preview text is asked for; tests answer it themselves. Nothing: cancelled.
  using InputBox = std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& text)>;
  void setInputBox(InputBox box) { inputBox_ = std::move(box); }

  const mdlPLfont::FontRecord& Font() const { return font_; }
  const QStringList& UnrecognisedLines() const { return unrecognised_; }
  const QString& PreviewText() const { return previewText_; }

  QComboBox* Combo1;
  QComboBox* Combo2;
  QComboBox* Combo3;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command4;
  QPushButton* Command5;
  QPushButton* Command6;
  QPushButton* Command7;
  QScrollBar* HScroll1[mdlPLfont::kSliderCount];
  QLabel* Label1[mdlPLfont::kSliderCount];
  QCheckBox* Check1;
  QCheckBox* Check2;
  QCheckBox* Check3;
  QLabel* Label_head;
  PictureBox* Picture1;
  // Under each font list (full-width, half-width, header): shown while its font is not installed.
  QLabel* lblNotInstalled[3];

 public Q_SLOTS:
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  void Command5_Click();
  void Command6_Click();
  void Command7_Click();
  void HScroll1_Change(int index);
  void Check1_Click();
  void Check2_Click();

 private:
  void buildControls();
  void readFile();
  // Sets the list's font into the record; a font that cannot be set brings the defaults back.
  void applyFont(QComboBox* list, QString mdlPLfont::FontRecord::*field);
  void refreshAll();
  void setSliders();
  void drawPreview();
  void setHeaderFont();
  void showInstalled();

  QString folder_;
  mdlPLfont::FontRecord font_;
  QString previewText_;
  QStringList unrecognised_;
  // While the program itself moves the sliders their change events do nothing.
  bool busy_ = false;
  InputBox inputBox_;
};
