#include "pelorin_app.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include "pelorin/ghosts/fmo_publisher.h"
#include "pelorin/settings/settings.h"
#include "pelorin/shell/frm_main.h"
#include "pelorin/sstp/charset.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "platform/signals.h"
#include "platform/suite_folder.h"
#include "shared/fonts.h"
#include "shared/ghost_list.h"

namespace pelorin {

QString ghostListPath() {
  const QString chosen = mdlSettings::GetSettings().GhostSettingFile;
  return chosen.isEmpty() ? platform::suiteFolder() + QStringLiteral("ghost.txt") : chosen;
}

int runPelorin(int& argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelorin"));
  QApplication::setQuitOnLastWindowClosed(false);
  platform::setSuiteFolder(platform::suiteFolderFromArgs(QApplication::arguments()));
  registerFontSubstitutions();

  mdlSettings::StartupSettings startup = mdlSettings::LoadSettingsAtStartup(platform::suiteFolder());
  const mdlSettings::SettingsRecord settings = mdlSettings::GetSettings();

  frmMain window;
  // From here on a kill or a logout ends the run orderly, even during start-up.
  platform::onTerminationSignal([&window] { window.QuicklyEnd(); });
  QString error;
  if (!window.InstallEndpoint(&error)) {
    // Without its endpoint no program can reach the viewer; say why instead of running deaf.
    std::fprintf(stderr, "pelorin: %s\n", qPrintable(error));
    QMessageBox::critical(nullptr, QStringLiteral("Pelorin"), error);
    return 1;
  }
  mdlFMO::SetMainWindow(window.Handle());
  mdlFMO::SetTalkSink(mdlSSTP::PushOwnTalk);
  mdlStrConv2Unicode::SetFailureTalk(mdlSSTP::PushOwnTalk);
  mdlFMO::QuickPublish();
  mdlFMO::HoldSakuraMutex(settings.MakeSakuraMuteX);

  mdlSSTP::LoadSenderActions(settings.SenderActions);
  mdlSSTP::SetUseSstpBuffer(settings.UseSSTPBuffer);
  mdlGhostList::LoadGhostList(ghostListPath());
  mdlFMO::RefreshFMO();

  window.StartUp(&startup.window);
  const int code = QApplication::exec();

  window.ShutdownViewer();
  mdlSettings::SaveSettings(startup.savePath, startup.window);
  return code;
}

}  // namespace pelorin
