#pragma once
// The start of every program of the suite: the command line (--home, --help, --version,
// unknown options), the application object with Qt's translations, the font substitutions, the message boxes and the
// termination signals. A program's main is this one call and what it builds afterwards.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "shared/program_icon.h"

class QApplication;

namespace suiteApp {

struct Arguments;

struct ProgramInfo {
  // Application name and the title of every message box ("Kavrel").
  QString name;
  // The executable ("kavrel").
  QString command;
  // The usage text after "Usage: " (options explained on the following lines).
  QString usage;
  // Options beyond --home and --help: those that take a value ("--bind") and those that don't.
  QStringList valueOptions;
  QStringList flagOptions;
  // How many file arguments the program takes (-1: any number).
  int maxFiles = 0;
  // True when the command line asks for work without a window: the program then runs on the
  // offscreen platform unless one was chosen.
  std::function<bool(const Arguments&)> headless;
  // How the program ends: when its last window closes, or only when it says so itself (a
  // program that lives on with its windows hidden).
  enum class End { WithLastWindow, Explicitly };
  End end = End::WithLastWindow;
  // The mark every window of the program carries as its icon.
  programIcon::Mark icon;
  // The desktop entry the program belongs to ("kavrel" for kavrel.desktop), so that task bars
  // group its windows under the entry's name and icon.
  QString desktopFileName;
};

struct Arguments {
  QString home;                          // "--home" as given, empty when not
  std::map<QString, QString> values;     // value options given ("--bind" -> "0.0.0.0"), the last one wins
  std::map<QString, QStringList> lists;  // every value of a value option, in order
  QStringList flags;                     // flag options given
  QStringList files;                     // the other arguments, in order
  bool has(const QString& flag) const { return flags.contains(flag); }
  QString value(const QString& option, const QString& fallback = {}) const {
    const auto it = values.find(option);
    return it == values.end() ? fallback : it->second;
  }
  QStringList all(const QString& option) const {
    const auto it = lists.find(option);
    return it == lists.end() ? QStringList() : it->second;
  }
};

struct ParseResult {
  enum Kind { Run, Help, Version, Error } kind = Run;
  Arguments args;
  QString error;
};
ParseResult parseArguments(const ProgramInfo& info, const QStringList& arguments);
QString usageText(const ProgramInfo& info);
// "<command> <version>", the line --version prints.
QString versionText(const ProgramInfo& info);

// What the program does at a termination signal (SIGTERM, SIGINT, SIGHUP); by default the
// event loop ends. Boxes are no longer shown once a signal came, and open ones are closed.
void onTerminate(std::function<void()> handler);
// A termination signal has come.
bool terminationRequested();

using Body = std::function<int(QApplication& app, const Arguments& args)>;
// Parses the command line (usage or version and exit 0 for --help or --version, exit 2 for a
// wrong one), creates the application and the suite folder, and runs `body`, whose result is the
// exit code. Without a display a windowed program says so and exits 1. A termination signal that
// comes before the event loop runs (while a box of the start-up waits) ends the loop as soon as
// it starts; work without a window ends at the signal with the status 128 + its number.
int run(int& argc, char** argv, const ProgramInfo& info, const Body& body);

}  // namespace suiteApp
