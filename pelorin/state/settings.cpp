/*
 * Loads and saves the settings file, a key/value text whose keys and line order come from layout,
 * and keeps the values in module state for GetSettings and MainGhost. Every path that stores or
 * writes settings runs fixUp first, which repairs a negative long-SSTP border and completes or
 * drops GhostSettingFile. At startup the program folder's file is read, or the old file name if
 * only that exists, and the hours since the last save are counted.
 */
#include "settings.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <vector>

#include "platform/clock.h"
#include "shared/datapath.h"
#include "shared/items.h"
#include "shared/key_value_file.h"
#include "shared/mdl_func.h"
#include "shared/text.h"
#include "shared/textfile.h"

namespace mdlSettings {
namespace {

SettingsRecord g_settings;
// The main ghost is kept outside SettingsRecord, and LoadSettings does not reset it.
QString g_mainGhost;

using text::bind;
using text::blankLine;
using text::fixedLine;
using Line = text::KeyValueLine;

// The file as written, line by line; reading uses the same bindings.
std::vector<Line> layout(WindowRecord& w, SettingsRecord& s, QString& mainGhost) {
  // The bindings refer to the three arguments, so reading fills them and writing takes their
  // values. The order of the entries is the order of the lines in the file.
  return {
      fixedLine(QStringLiteral("PLST:Pelorin-Setting-File")),
      blankLine(),
      bind("WinTop", w.WinTop),
      bind("WinLeft", w.WinLeft),
      bind("HideWinTop", w.HideWinTop),
      bind("HideWinLeft", w.HideWinLeft),
      bind("PosAria", w.PosAria),
      bind("MsgSpeedID", w.MsgSpeedID),
      bind("WaitAfterSstpID", w.WaitAfterSstpID),
      bind("Hideing", w.Hideing),
      bind("PresetID", w.PresetID),
      bind("BalloonColsID", w.BalloonColsID),
      bind("BalloonRowsSakuraID", w.BalloonRowsSakuraID),
      bind("BalloonRowsUnyuID", w.BalloonRowsUnyuID),
      bind("SufScaleID", w.SufScaleID),
      bind("FontSizeID", w.FontSizeID),
      bind("WideMode", w.WideMode),
      bind("ShowMoveBar", w.ShowMoveBar),
      blankLine(),
      bind("UseOverBoost", s.UseOverBoost),
      bind("OverBoostIn", s.OverBoostIn),
      bind("OverBoostOut", s.OverBoostOut),
      bind("UseSequentialSplite", s.UseSequentialSplite),
      bind("ShowAsChar", s.ShowAsChar),
      bind("WaitOnSlow", s.WaitOnSlow),
      blankLine(),
      bind("AnimeOnHide", s.AnimeOnHide),
      bind("HideViewOnUnhide", s.HideViewOnUnhide),
      bind("FlashBeforeSSTP", s.FlashBeforeSSTP),
      bind("AlwaysTimeCritical", s.AlwaysTimeCritical),
      bind("ClickToNext", s.ClickToNext),
      bind("BreakAndQuiet", s.BreakAndQuiet),
      bind("ShowMarkUnkownGhost", s.ShowMarkUnkownGhost),
      bind("ShowMarkUnkownSurface", s.ShowMarkUnkownSurface),
      bind("ShowSandStorm", s.ShowSandStorm),
      bind("ShowDropShadow", s.ShowDropShadow),
      blankLine(),
      bind("ShowCur", s.ShowCur),
      bind("ShowCurBlink", s.ShowCurBlink),
      bind("ShowLeftByte", s.ShowLeftByte),
      bind("UseActiveDesignOnAA", s.UseActiveDesignOnAA),
      bind("UseActiveDesignOnLongSSTP", s.UseActiveDesignOnLongSSTP),
      bind("BorderActiveDesignOnLongSSTP", s.BorderActiveDesignOnLongSSTP),
      bind("NoUseActiveDesign", s.NoUseActiveDesign),
      blankLine(),
      bind("UseOtherFMO", s.UseOtherFMO),
      bind("OtherFMOName", s.OtherFMOName),
      bind("KeepNomalFMO", s.KeepNomalFMO),
      bind("UnsetFMOOfExistingGhost", s.UnsetFMOOfExistingGhost),
      bind("AutoRefreshFMO", s.AutoRefreshFMO),
      bind("RefreshFMOonSSP", s.RefreshFMOonSSP),
      blankLine(),
      bind("ShowGhostLink", s.ShowGhostLink),
      blankLine(),
      bind("SenderActions", s.SenderActions),
      blankLine(),
      bind("Username", s.Username),
      bind("UserBirthday", s.UserBirthday),
      bind("Talkmode", s.Talkmode),
      bind("TalkCall5min", s.TalkCall5min),
      bind("TalkOnTime", s.TalkOnTime),
      bind("TalkBiorhythm", s.TalkBiorhythm),
      bind("ChangeDefaultSurface", s.ChangeDefaultSurface),
      blankLine(),
      bind("WindowMode", s.WindowMode),
      bind("MakeSakuraMuteX", s.MakeSakuraMuteX),
      bind("UseSSTPBuffer", s.UseSSTPBuffer),
      bind("UseQuickBoot", s.UseQuickBoot),
      bind("UseOSColor", s.UseOSColor),
      bind("SurfaceBufferID", s.SurfaceBufferID),
      blankLine(),
      bind("ExpertMode", s.ExpertMode),
      blankLine(),
      bind("MainGhost", mainGhost),
      fixedLine(QStringLiteral(u"/裏設定")),
      blankLine(),
      fixedLine(QStringLiteral(u"/ＰＬＧ設定ファイルを変えたい人はこちら（フルパス）")),
      blankLine(),
      bind("GhostSettingFile", s.GhostSettingFile),
  };
}

bool endsWithSeparator(const QString& s) { return s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('/')); }

void fixUp(SettingsRecord& s) {
  // A negative border is set to 0 and also switches off the active design for long SSTP.
  if (s.BorderActiveDesignOnLongSSTP < 0) {
    s.BorderActiveDesignOnLongSSTP = 0;
    s.UseActiveDesignOnLongSSTP = false;
  }
  QString& g = s.GhostSettingFile;
  if (g.isEmpty()) return;
  // A value ending in a separator names a folder, e.g. "C:\plg\" becomes "C:\plg\ghost.txt".
  if (endsWithSeparator(g)) g += QStringLiteral("ghost.txt");
  // Any other value not naming ghost.txt is also taken as a folder, e.g. "/home/u/plg" becomes
  // "/home/u/plg/ghost.txt".
  if (!g.endsWith(QStringLiteral("\\ghost.txt")) && !g.endsWith(QStringLiteral("/ghost.txt"))) {
    // Keep the value in the style it was written in: native paths use "/".
    g += (g.contains(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral("\\")) + QStringLiteral("ghost.txt");
  }
  // A path whose file does not exist is dropped, and the server status then falls back to the
  // suite folder's ghost.txt.
  if (!text::fileExists(g)) g.clear();
}

// Counted as the talks count them: hour boundaries (hh:00) of the wall clock passed between
// the two times, so that a save before today's midnight counts more hours than the hour now.
int32_t hourBoundariesBetween(const QDateTime& then, const QDateTime& now) {
  const QDateTime a = then.toLocalTime();
  const QDateTime b = now.toLocalTime();
  // E.g. saved yesterday at 23:50 with now at 00:10 gives 1 * 24 + 0 - 23 = 1 boundary, although
  // only twenty minutes passed.
  const qint64 hours = a.date().daysTo(b.date()) * 24 + b.time().hour() - a.time().hour();
  // A file stamped in the future (clock set back) counts as just written.
  if (hours < 0) return 0;
  // The count is clamped so that a very old stamp cannot overflow 32 bits.
  return hours > INT32_MAX ? INT32_MAX : static_cast<int32_t>(hours);
}

}  // namespace

WindowRecord WindowDefaults() { return WindowRecord{}; }
SettingsRecord SettingsDefaults() { return SettingsRecord{}; }

WindowRecord LoadSettings(const QString& path) {
  WindowRecord window = WindowDefaults();
  // The settings are reset before reading, so a missing or unreadable file leaves the defaults in
  // place.
  g_settings = SettingsDefaults();
  if (!QFileInfo::exists(path)) {
    // A missing file is created with the default values.
    SaveSettings(path, window);
    return window;
  }
  const std::optional<QString> content = text::readTextFile(path);
  // An unreadable file is not rewritten, and the default window is returned.
  if (!content) return window;

  // Reading goes into copies, which are fixed up and only then stored as the module's values.
  QString mainGhost = g_mainGhost;
  SettingsRecord settings = g_settings;
  const std::vector<Line> lines = layout(window, settings, mainGhost);
  text::readKeyValues(*content, lines);
  fixUp(settings);
  g_settings = settings;
  g_mainGhost = mainGhost;
  return window;
}

bool SaveSettings(const QString& path, const WindowRecord& window) {
  // fixUp runs on the stored record itself, so saving can clear a GhostSettingFile whose file has
  // gone.
  fixUp(g_settings);
  // Copies are made because layout binds by non-const reference.
  WindowRecord w = window;
  SettingsRecord s = g_settings;
  QString mainGhost = g_mainGhost;
  return text::writeTextLines(path, text::keyValueText(layout(w, s, mainGhost)));
}

SettingsRecord GetSettings() { return g_settings; }

void ApplySettings(const SettingsRecord& record) {
  SettingsRecord s = record;
  // An applied record gets the same repair as a loaded one.
  fixUp(s);
  g_settings = s;
}

void SetMainGhost(const QString& ghostId) { g_mainGhost = ghostId; }
QString MainGhost() { return g_mainGhost; }

StartupSettings LoadSettingsAtStartup(const QString& programFolder) {
  QString folder = programFolder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  StartupSettings r;
  r.savePath = folder + QString::fromUtf16(kSettingsFileName);
  const QFileInfo current(r.savePath);
  // hoursSinceSave is only computed when the current file exists; otherwise it is left as it was.
  if (current.exists()) r.hoursSinceSave = hourBoundariesBetween(current.lastModified(), platform::clock().now());
  const QString old = folder + QString::fromUtf16(kOldSettingsFileName);
  // The old name is read only when the current file is missing. savePath still holds the current
  // name, so later saves to savePath write under the current name.
  const bool readOld = !current.exists() && QFileInfo::exists(old);
  // When neither file exists, LoadSettings creates the current file with the defaults.
  r.window = LoadSettings(readOld ? old : r.savePath);
  return r;
}

}  // namespace mdlSettings
