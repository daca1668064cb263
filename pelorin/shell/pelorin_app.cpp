#include "pelorin_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <cstdio>
#include <memory>

#include "pelorin/ghosts/fmo_publisher.h"
#include "pelorin/settings/settings.h"
#include "pelorin/shell/frm_main.h"
#include "pelorin/shell/frm_title_dialog.h"
#include "pelorin/shell/menu_texts.h"
#include "pelorin/sstp/charset.h"
#include "pelorin/sstp/mdl_sstp.h"
#include "platform/named_mutex.h"
#include "platform/signals.h"
#include "platform/suite_folder.h"
#include "shared/fonts.h"
#include "shared/ghost_def.h"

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

  auto title = std::make_unique<frmTitleDialog>();
  title->showNow();
  // One viewer per desktop: a second one would fight over the FMO and the endpoint.
  platform::NamedMutex instance = platform::NamedMutex::tryLock(QStringLiteral("Pelorin"));
  if (instance.state() == platform::MutexState::Busy) {
    title.reset();
    std::fprintf(stderr, "pelorin: %s\n", qPrintable(QString::fromUtf16(mdlMenuTexts::kAlreadyRunning)));
    QMessageBox::information(nullptr, QStringLiteral("Pelorin"), QString::fromUtf16(mdlMenuTexts::kAlreadyRunning));
    return 1;
  }
  mdlGhost::ResetGhostTable();
  mdlSettings::StartupSettings startup = mdlSettings::LoadSettingsAtStartup(platform::suiteFolder());

  frmMain window;
  // From here on a kill or a logout ends the run orderly, even during start-up.
  platform::onTerminationSignal([&window] { window.QuicklyEnd(); });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager&) { window.QuicklyEnd(); });
  mdlFMO::SetTalkSink(mdlSSTP::PushOwnTalk);
  mdlStrConv2Unicode::SetFailureTalk(mdlSSTP::PushOwnTalk);
  QString error;
  const bool loaded = window.Form_Load(&startup, &error);
  title.reset();
  if (!loaded) {
    // Without its endpoint no program can reach the viewer; say why instead of running deaf.
    std::fprintf(stderr, "pelorin: %s\n", qPrintable(error));
    QMessageBox::critical(nullptr, QStringLiteral("Pelorin"), error);
    return 1;
  }
  const int code = QApplication::exec();
  window.ShutdownViewer();
  return code;
}

}  // namespace pelorin
