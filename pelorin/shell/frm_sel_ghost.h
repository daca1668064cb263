#pragma once
// The dialog in which the user picks the primary ghost, the one that reads scripts whose
// ghost is not installed.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace selGhost {

inline constexpr char16_t kDefaultEntry[] = u"(Default)";
inline constexpr char16_t kSeparatorEntry[] = u"――――――――――――";

// The lines of the ghost list: the current primary ghost, the separator, "(Default)", then the
// ids of the enabled installed ghosts that can read さくら's scripts (all of them with showAll).
QStringList ghostListEntries(const QString& mainGhost, bool showAll);

// What the three labels show for the text of the ghost list.
std::array<QString, 3> ghostDataTexts(const QString& selection);

// The MainGhost value to store for the text of the ghost list; nothing when it cannot be set.
std::optional<QString> mainGhostFor(const QString& selection);

// One of the test scripts sent to the selected ghost, by a draw r of 0..4.
QString testScript(int r);

}  // namespace selGhost

class frmSelGhost : public QWidget {
  Q_OBJECT

 public:
  explicit frmSelGhost(QWidget* parent = nullptr);

  QComboBox* cmbGhostList;
  QCheckBox* checkAll;
  QPushButton* cmdSet;
  QPushButton* cmdCancel;
  QPushButton* cmdSSTP;
  std::array<QLabel*, 3> lblData;
  std::array<QFrame*, 2> linSeparator;

  // Rebuilds the ghost list from the ghost table and selects its first line.
  void FillGhostList();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString selection() const;
  void cmbGhostList_Change();
  void cmdSet_Click();
  void cmdSSTP_Click();
};
