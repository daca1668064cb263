#pragma once
// Pelorin's options: the settings file, the two records it fills, and their defaults.
#include <QDate>
#include <QString>
#include <cstdint>

#include "platform/screen.h"

namespace mdlSettings {

inline constexpr char16_t kSettingsFileName[] = u"pl-set.ini";
// Read at start-up when the current file is missing; never written.
inline constexpr char16_t kOldSettingsFileName[] = u"pl.ini";
inline constexpr char16_t kDefaultSenderActions[] = u"【確認】:10000000||SexyFont:11100000||Melodane:11001000";

// Window position (twips) and view options, kept by the main window.
struct WindowRecord {
  int32_t WinTop = -platform::twipsPerPixelY();
  int32_t WinLeft = -platform::twipsPerPixelX();
  int32_t HideWinTop = -platform::twipsPerPixelY();
  int32_t HideWinLeft = -platform::twipsPerPixelX();
  int16_t PosAria = 0;
  int16_t MsgSpeedID = 2;
  int16_t WaitAfterSstpID = 2;
  bool Hideing = true;
  int16_t PresetID = 1;
  int16_t BalloonColsID = 1;
  int16_t BalloonRowsSakuraID = 2;
  int16_t BalloonRowsUnyuID = 1;
  int16_t FontSizeID = 0;
  int16_t SufScaleID = 1;
  bool WideMode = false;
  bool ShowMoveBar = true;

  bool operator==(const WindowRecord&) const = default;
};

struct SettingsRecord {
  bool UseSequentialSplite = true;
  bool ShowAsChar = false;
  bool UseOverBoost = false;
  int16_t OverBoostIn = 24;
  int16_t OverBoostOut = 16;
  bool WaitOnSlow = true;
  bool AnimeOnHide = true;
  bool HideViewOnUnhide = true;
  bool FlashBeforeSSTP = false;
  bool AlwaysTimeCritical = false;
  bool ClickToNext = true;
  bool BreakAndQuiet = false;
  bool ShowMarkUnkownGhost = true;
  bool ShowMarkUnkownSurface = false;
  bool ShowSandStorm = false;
  bool ShowDropShadow = true;
  bool ShowCur = true;
  bool ShowCurBlink = true;
  bool ShowLeftByte = true;
  bool UseActiveDesignOnAA = true;
  bool UseActiveDesignOnLongSSTP = true;
  int32_t BorderActiveDesignOnLongSSTP = 1000;
  bool NoUseActiveDesign = true;
  bool UseOtherFMO = false;
  QString OtherFMOName = QStringLiteral("SakuraPL");
  bool KeepNomalFMO = false;
  bool UnsetFMOOfExistingGhost = true;
  bool AutoRefreshFMO = false;
  bool RefreshFMOonSSP = false;
  bool ShowGhostLink = true;
  QString SenderActions = QString::fromUtf16(kDefaultSenderActions);
  QString Username = QStringLiteral(u"ユーザーさん");
  QDate UserBirthday = QDate(1990, 1, 1);
  int16_t Talkmode = 0;
  bool TalkCall5min = false;
  bool TalkOnTime = true;
  bool TalkBiorhythm = false;
  bool ChangeDefaultSurface = true;
  bool WindowMode = false;
  bool MakeSakuraMuteX = false;
  bool UseSSTPBuffer = true;
  int16_t SurfaceBufferID = 1;
  bool UseQuickBoot = false;
  bool UseOSColor = false;
  bool ExpertMode = false;
  QString GhostSettingFile;

  bool operator==(const SettingsRecord&) const = default;
};

WindowRecord WindowDefaults();
SettingsRecord SettingsDefaults();

// Both records to their defaults, then the file read over them and the fix-ups applied. A
// missing file is created with the defaults; a file that cannot be read gives the defaults.
WindowRecord LoadSettings(const QString& path);
// Applies the fix-ups to the settings record and replaces the whole file; false when it could
// not be written (the previous file then stays as it was).
bool SaveSettings(const QString& path, const WindowRecord& window);

SettingsRecord GetSettings();
// Fix-ups, then `record` becomes the live settings record.
void ApplySettings(const SettingsRecord& record);

// The primary ghost's GhostId; kept apart so that the defaults leave it alone.
void SetMainGhost(const QString& ghostId);
QString MainGhost();

struct StartupSettings {
  WindowRecord window;
  // Hour boundaries passed since the settings file was last written; -1 when it is missing.
  int32_t hoursSinceSave = -1;
  // Where every save goes: always the current file name, even when the old one was read.
  QString savePath;
};
// Picks and reads the settings file of `programFolder` as the program does at start-up.
StartupSettings LoadSettingsAtStartup(const QString& programFolder);

}  // namespace mdlSettings
