/*
 * Starts Pausel through the suite's shared start-up, which is given the program's name, usage
 * text, option lists and drawn mark in a ProgramInfo. The same WantsFilter test decides whether
 * the run is headless and, inside the start callback, whether standard input is converted to
 * standard output or the window is shown.
 */
#include <QApplication>

#include "pausel/filter.h"
#include "pausel/frm_main.h"
#include "pausel/pausel_icon.h"
#include "shared/app_start.h"

int main(int argc, char** argv) {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Pausel");
  info.command = QStringLiteral("pausel");
  info.usage = QStringLiteral(
      "pausel [--home DIR] [--wait MS] [--lyrics] [--sjis]\n"
      "Rewrites a Sakura Script for quick mode with an explicit wait after every character.\n"
      "With a terminal on standard input and none of the options below it opens its window;\n"
      "otherwise it reads standard input and writes the result to standard output.\n"
      "  --wait MS   milliseconds one character takes (default 50)\n"
      "  --lyrics    the input is a lyrics file: lines beginning with \"[\" are converted,\n"
      "              every other line is copied unchanged\n"
      "  --sjis      read and write Shift_JIS (code page 932) instead of UTF-8\n"
      "  --home DIR  the suite folder (Pausel keeps no files)\n"
      "  --help      show this text\n"
      "  --version   print the version number\n"
      "Without --lyrics the whole input is one script; its final line end is not part of it.");
  info.valueOptions = {QStringLiteral("--wait")};
  info.flagOptions = {QStringLiteral("--lyrics"), QStringLiteral("--sjis")};
  info.headless = [](const suiteApp::Arguments& a) { return mdlFilter::WantsFilter(a); };
  info.icon = PauselIconMark();
  info.desktopFileName = QStringLiteral("pausel");
  // The QApplication argument is unused. The window lives on the callback's stack until exec
  // returns, so it exists only while the event loop runs.
  return suiteApp::run(argc, argv, info, [](QApplication&, const suiteApp::Arguments& a) {
    // In filter mode the filter's own result becomes the exit code, and no window is created.
    if (mdlFilter::WantsFilter(a)) return mdlFilter::RunOnStandardStreams(a);
    frmMain window;
    window.show();
    return QApplication::exec();
  });
}
