/*
 * Builds the server status reply from the settings, the play state and the script queue as they
 * are at the moment of the call. The reply is a status line followed by "Name: value" header
 * lines.
 */
#include <QCoreApplication>

#include "pelorin/state/play_state.h"
#include "pelorin/state/settings.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "platform/suite_folder.h"

namespace mdlSSTP {
namespace {

// A flag is shown as a number and a word together, e.g. true gives "1,TRUE".
QString flagValue(bool on) { return on ? QStringLiteral("1,TRUE") : QStringLiteral("0,FALSE"); }

QString exePath() {
  // Without an application object there is no path to ask for, and the ExePath header gets an
  // empty value.
  if (!QCoreApplication::instance()) return QString();
  // Runs of slashes are collapsed by repeating the replacement, e.g. "/a///b" becomes "/a//b" and
  // then "/a/b".
  QString path = QCoreApplication::applicationFilePath();
  while (path.contains(QLatin1String("//"))) path.replace(QLatin1String("//"), QLatin1String("/"));
  return path;
}

}  // namespace

QString GetServerStatus() {
  const mdlSettings::SettingsRecord settings = mdlSettings::GetSettings();
  // Speed and window state are shown as index, comma, name; an index outside 0..5 leaves the name
  // empty.
  const int speed = mdlPlayState::MsgSpeedIndex();
  const int state = mdlPlayState::PlayState();
  // An empty GhostSettingFile is reported as ghost.txt in the suite folder.
  const QString plgFile = settings.GhostSettingFile.isEmpty() ? platform::suiteFolder() + QStringLiteral("ghost.txt") : settings.GhostSettingFile;
  const QString fmoName = settings.UseOtherFMO ? settings.OtherFMOName : QStringLiteral("Sakura");
  const QStringList lines = {
      QString::fromUtf16(kStatusOK),
      QStringLiteral("Charset: Shift_JIS"),
      QStringLiteral("DefaultGhost: ") + QString::fromUtf16(kOwnTalkTarget),
      QStringLiteral("ExePath: ") + exePath(),
      QStringLiteral("Quiet: ") + flagValue(mdlPlayState::QuietMode()),
      QStringLiteral("SSTPQueueLeftItem: ") + QString::number(scriptQueue().GetQueueCount()),
      QStringLiteral("SSTPQueueLeftLength: ") + QString::number(scriptQueue().GetQueueBytes()),
      QStringLiteral("TimeCritical: ") + flagValue(mdlPlayState::TimeCritical()),
      QStringLiteral("UserName: ") + settings.Username,
      QStringLiteral("X-PL-OverBoost: ") + flagValue(mdlPlayState::BoostThisScript()),
      QStringLiteral("X-PL-PLGSettingFile: ") + plgFile,
      QStringLiteral("X-PL-TalkSpeed: ") + QString::number(speed) + QLatin1Char(',') + mdlPlayState::MsgSpeedName(speed),
      QStringLiteral("X-PL-WindowStatus: ") + QString::number(state) + QLatin1Char(',') + mdlPlayState::PlayStateName(state),
      QStringLiteral("X-PL-PrimaryGhost: ") + mdlSettings::MainGhost(),
      QStringLiteral("X-PL-MainFmoName: ") + fmoName,
  };
  return lines.join(QString::fromUtf16(kCrLf));
}

}  // namespace mdlSSTP
