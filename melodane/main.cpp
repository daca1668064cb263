/*
 * Builds the program description for the suite's shared start-up and, in the callback that
 * start-up runs, creates the song player, the window that drives it and the MPRIS bridge, then
 * enters the Qt event loop. The player is declared first, so it is destroyed last, after the
 * window that holds a reference to it.
 */
#include "melodane/frm_main.h"
#include "melodane/melodane_icon.h"
#include "melodane/mpris.h"
#include "melodane/song_player.h"
#include "shared/app_start.h"

#include <QApplication>

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Melodane");
  info.command = QStringLiteral("melodane");
  info.usage = QStringLiteral(
      "melodane [--home DIR] [SONG]\n"
      "Plays SONG (an audio file, or a lyrics file .txt/.lrc without audio) and sends each lyric line\n"
      "to a ghost as it comes due.\n"
      "  --home DIR  the suite folder (settings, playlist)\n"
      "  --help      this text\n"
      "  --version   print the version number");
  // One file at most; `args.files.value(0)` below then yields an empty string, not an error, when
  // no song was given.
  info.maxFiles = 1;
  info.icon = MelodaneIconMark();
  info.desktopFileName = QStringLiteral("melodane");
  return suiteApp::run(argc, argv, info, [](QApplication&, const suiteApp::Arguments& args) {
    SongPlayer player;
    frmMain form(player);
    MelodaneMpris mpris(&player);
    QObject::connect(&mpris, &MelodaneMpris::raiseRequested, &form, [&form] {
      form.showNormal();
      form.raise();
      form.activateWindow();
    });
    // A quit from MPRIS goes through the window's own close path rather than ending the loop
    // directly.
    QObject::connect(&mpris, &MelodaneMpris::quitRequested, &form, &QWidget::close);
    mpris.Start();
    form.Form_Load(args.files.value(0));
    form.show();
    // Termination is routed through `close()` as well, so it takes the same path as closing the
    // window.
    suiteApp::onTerminate([&form] { form.close(); });
    return QApplication::exec();
  });
}
