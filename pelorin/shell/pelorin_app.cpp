#include "pelorin_app.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "pelorin/shell/app_art.h"
#include "pelorin/state/settings.h"
#include "pelorin/shell/frm_main.h"
#include "pelorin/shell/frm_title_dialog.h"
#include "pelorin/shell/menu_texts.h"
#include "platform/named_mutex.h"
#include "platform/suite_folder.h"
#include "shared/app_start.h"
#include "shared/ghost_def.h"
#include "shared/message_box.h"

namespace pelorin {
namespace {
// Well inside the few seconds a session manager grants before it kills.
constexpr int kTerminationGraceMs = 2500;
}  // namespace

QString ghostListPath() {
  const QString chosen = mdlSettings::GetSettings().GhostSettingFile;
  return chosen.isEmpty() ? platform::suiteFolder() + QStringLiteral("ghost.txt") : chosen;
}

int runPelorin(int& argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Pelorin");
  info.command = QStringLiteral("pelorin");
  info.usage = QStringLiteral(
      "pelorin [--home DIR]\n"
      "The script viewer and SSTP server of the suite.\n"
      "  --home DIR  keep settings, ghost list and ghosts in DIR\n"
      "  --help      show this text\n"
      "  --version   print the version number");
  // The viewer lives on with its windows hidden (slid away, in the tray); it ends through its
  // quit talk.
  info.end = suiteApp::ProgramInfo::End::Explicitly;
  info.icon = appArt::IconMark();
  info.desktopFileName = QStringLiteral("pelorin");
  return suiteApp::run(argc, argv, info, [](QApplication& app, const suiteApp::Arguments& args) {
    auto title = std::make_unique<frmTitleDialog>();
    title->showNow();
    // One viewer per desktop: a second one would fight over the FMO and the endpoint.
    platform::NamedMutex instance = platform::NamedMutex::tryLock(QStringLiteral("Pelorin"));
    if (instance.state() == platform::MutexState::Busy) {
      title.reset();
      std::fprintf(stderr, "pelorin: %s\n", qPrintable(QString::fromUtf16(mdlMenuTexts::kAlreadyRunning)));
      suiteBox::message(QString::fromUtf16(mdlMenuTexts::kAlreadyRunning), suiteBox::Icon::Information);
      return 1;
    }
    mdlGhost::ResetGhostTable();
    mdlSettings::StartupSettings startup = mdlSettings::LoadSettingsAtStartup(platform::suiteFolder());

    if (suiteApp::terminationRequested()) return 0;
    frmMain window;
    window.SetAutostartHome(args.home);
    suiteApp::onTerminate([&window] {
      window.QuicklyEnd();
      // A session that ends waits a few seconds at most: whatever still plays then (a long
      // talk, a script just starting) is cut off and the run ends orderly.
      QTimer::singleShot(kTerminationGraceMs, &window, [&window] { window.ShutdownViewer(); });
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager&) { window.QuicklyEnd(); });
    QString error;
    const bool loaded = window.Form_Load(&startup, &error);
    title.reset();
    if (!loaded) {
      suiteApp::onTerminate({});
      // Without its endpoint no program can reach the viewer; say why instead of running deaf.
      std::fprintf(stderr, "pelorin: %s\n", qPrintable(error));
      suiteBox::message(error, suiteBox::Icon::Critical);
      return 1;
    }
    // A signal during the start may have ended the run already; exec() would then wait forever.
    const int code = window.IsShutDown() ? 0 : QApplication::exec();
    window.ShutdownViewer();
    suiteApp::onTerminate({});
    return code;
  });
}

}  // namespace pelorin
