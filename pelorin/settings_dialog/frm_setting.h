#pragma once
// The settings dialog: four pages of options over a working copy of the settings record, which
// "適用" and "OK" make the live record. It never writes the settings file itself.
#include <QHash>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "pelorin/settings_dialog/setting_form_logic.h"
#include "pelorin/state/settings.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTimer;

namespace settingForm {

// What the dialog needs from the rest of the viewer; supplied by the main window.
struct Hooks {
  // Scripts played since start; the playback's count when not given.
  std::function<int32_t()> playCount;
  // Hands the applied talk mode to the talk module.
  std::function<void(int16_t talkmode)> reloadTalkmode;
  // A warning message box; QMessageBox when not given.
  std::function<void(const QString& text, const QString& title)> warningBox;
};

}  // namespace settingForm

class frmSetting : public QWidget {
  Q_OBJECT

 public:
  explicit frmSetting(settingForm::Hooks hooks = {}, QWidget* parent = nullptr);

  // Shows the working copy in the controls, and reads them back into it.
  void RecordToControls();
  void ControlsToRecord();
  // Selects optSet(index) and shows picSet(index) alone.
  void ShowPage(int index);
  void RefreshSenderActionList();

  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdApply_Click();
  void cmdSAadd_Click();
  void cmdSAdel_Click();
  void listSenderAct_Click();
  void Timer_Timer();

  bool Loaded() const { return loaded_; }
  const mdlSettings::SettingsRecord& WorkingCopy() const { return working_; }
  const settingForm::SenderActionList& DialogSenderActions() const { return senderActions_; }

  // Pages and their buttons.
  QFrame* picConsole = nullptr;
  std::array<QPushButton*, 4> optSet{};
  std::array<QWidget*, 4> picSet{};
  QStackedWidget* pages = nullptr;

  // Page "各種スイッチ".
  QCheckBox* chkUseSequentialSplite = nullptr;
  QCheckBox* chkUseOverBoost = nullptr;
  std::array<QSlider*, 2> hscOverBoost{};
  std::array<QLabel*, 2> lblOverBoost{};
  QCheckBox* chkShowAsChar = nullptr;
  QCheckBox* chkWaitOnSlow = nullptr;
  QCheckBox* chkShowCur = nullptr;
  QCheckBox* chkBrink = nullptr;
  QCheckBox* chkShowLeftByte = nullptr;
  QCheckBox* chkShowDropShadow = nullptr;
  QCheckBox* chkShowMarkUnkownGhost = nullptr;
  QCheckBox* chkShowMarkUnkownSurface = nullptr;
  QCheckBox* chkShowSandStorm = nullptr;
  QCheckBox* chkFlashBeforeSSTP = nullptr;
  QCheckBox* chkAnimeOnHide = nullptr;
  QCheckBox* chkClickToNext = nullptr;
  QCheckBox* chkHideViewOnUnhide = nullptr;
  QCheckBox* chkBreakAndQuiet = nullptr;
  QCheckBox* chkAlwaysTimeCritical = nullptr;
  QCheckBox* chkUseActiveDesign = nullptr;
  QCheckBox* chkUseActiveDesignOnAA = nullptr;
  QCheckBox* chkUseActiveDesignOnLongSSTP = nullptr;
  QLineEdit* txtBorderActiveDesignOnLongSSTP = nullptr;

  // Page "FMO・起動設定".
  std::array<QRadioButton*, 2> optUseOtherFMO{};
  QLineEdit* txtOtherFMOName = nullptr;
  QCheckBox* chkKeepNomalFMO = nullptr;
  QCheckBox* chkUnsetFMOOfExistingGhost = nullptr;
  QCheckBox* chkAutoRefrashFMO = nullptr;
  QCheckBox* chkFMOonSSP = nullptr;
  QCheckBox* chkWindowMode = nullptr;
  QCheckBox* chkMakeSakuraMuteX = nullptr;
  QCheckBox* chkUseSSTPBuffer = nullptr;
  QCheckBox* chkUseQuickBoot = nullptr;
  QCheckBox* chkUseOSColor = nullptr;
  std::array<QRadioButton*, 4> optSufbuf{};
  QCheckBox* chkShowMenu_WLG = nullptr;

  // Page "センダーアクト".
  QListWidget* listSenderAct = nullptr;
  QLineEdit* txtSenderAct = nullptr;
  std::array<QCheckBox*, settingForm::kSenderActBoxes> chkSenderAct{};
  QPushButton* cmdSAadd = nullptr;
  QPushButton* cmdSAdel = nullptr;

  // Page "システム・情報".
  QLineEdit* txtST_Username = nullptr;
  QLineEdit* txtBirthDay = nullptr;
  std::array<QRadioButton*, 3> optST_Where{};
  QCheckBox* chkST_Ontime = nullptr;
  QCheckBox* chkChangeDefaultSurface = nullptr;
  QCheckBox* chkST_5min = nullptr;
  QCheckBox* chkTaklBiorhythm = nullptr;
  QCheckBox* chkExpertMode = nullptr;
  QLabel* lblSSTPCnt = nullptr;
  QPlainTextEdit* txtInfo = nullptr;

  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdApply = nullptr;
  QTimer* Timer = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildControls();
  QWidget* buildSwitchPage();
  QWidget* buildFmoPage();
  QWidget* buildSenderActPage();
  QWidget* buildSystemPage();
  QCheckBox* makeCheck(const char* name, QWidget* parent);
  void Form_Load();
  void setPageButtonsVisible(bool visible);
  // 7200 x 5760 twips, or what the visible pages need when that is more.
  void fitSize();
  void chkShowCur_Click();
  void chkUseActiveDesign_Click();
  void dropShadowRule();
  void optUseOtherFMO_Click();
  void hscOverBoost_Change(int index);
  void clearSenderActEditor();

  settingForm::Hooks hooks_;
  mdlSettings::SettingsRecord working_;
  settingForm::SenderActionList senderActions_;
  QHash<QString, QCheckBox*> checks_;
  QButtonGroup* fmoGroup_ = nullptr;
  QButtonGroup* sufbufGroup_ = nullptr;
  QButtonGroup* whereGroup_ = nullptr;
  bool loaded_ = false;
  // Set while the controls are filled from the record, so that the slider rule does not move
  // a stored value.
  bool showingRecord_ = false;
};
