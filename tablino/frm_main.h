#pragma once
// Tablino's window: a definition is loaded by button, by drop or from the command line, its
// surface table is shown in a scrollable view, and the options frame saves it as pages.
#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>

#include "tablino/page_output.h"
#include "tablino/surface_table.h"

class PictureBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

class frmMain : public QWidget {
  Q_OBJECT

 public:
  explicit frmMain(QWidget* parent = nullptr);

  QPushButton* cmdLoad;
  QLabel* lblFileName;
  QPushButton* cmdReload;
  QPushButton* Command2;
  QWidget* picView;
  PictureBox* picTable;
  QScrollBar* vscView;
  QFrame* frameOpt;
  QGroupBox* fraSufLoad;
  QRadioButton* optSufLoad[3];
  QGroupBox* fraPrint;
  QRadioButton* optPrint[3];
  QLabel* lblPrintNote[2];
  QPushButton* cmdSavePrint;

  // The open-file dialog; tests replace it. Returns the chosen path or an empty text.
  static std::function<QString(QWidget* parent)> openFileDialog;

  // Loads a definition and draws its table; false when the checker rejects it.
  bool LoadDefinition(const QString& path);
  // The dropped paths, as a drop on `lblFileName` hands them over.
  void DropFiles(const QStringList& paths);

  mdlTable::DisplayMode displayMode() const;
  mdlPages::OutputSize outputSize() const;
  QString loadedPath() const { return path_; }
  int rowCount() const { return rowCount_; }
  const QImage& tablePicture() const { return table_; }

  void cmdLoad_Click();
  void cmdReload_Click();
  void Command2_Click();
  void cmdSavePrint_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void drawTable(const mdlTable::TableGhost& ghost);
  void showView(bool on);
  void fitScrollRange();

  QString path_;
  QImage table_;
  int rowCount_ = 0;
};
