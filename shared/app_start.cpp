#include "app_start.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#include "platform/display.h"
#include "platform/signals.h"
#include "platform/suite_folder.h"
#include "shared/fonts.h"
#include "shared/message_box.h"
#include "shared/version.h"

namespace suiteApp {
namespace {

std::function<void()> g_terminate;
bool g_terminationRequested = false;

QMessageBox::Icon toIcon(suiteBox::Icon icon) {
  switch (icon) {
    case suiteBox::Icon::Information: return QMessageBox::Information;
    case suiteBox::Icon::Warning: return QMessageBox::Warning;
    case suiteBox::Icon::Critical: return QMessageBox::Critical;
    case suiteBox::Icon::Question: return QMessageBox::Question;
    case suiteBox::Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toButton(suiteBox::Answer a) {
  switch (a) {
    case suiteBox::Answer::Ok: return QMessageBox::Ok;
    case suiteBox::Answer::Cancel: return QMessageBox::Cancel;
    case suiteBox::Answer::Yes: return QMessageBox::Yes;
    case suiteBox::Answer::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

suiteBox::Answer showDialog(const suiteBox::Request& r) {
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (r.buttons) {
    case suiteBox::Buttons::Ok: buttons = QMessageBox::Ok; break;
    case suiteBox::Buttons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case suiteBox::Buttons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case suiteBox::Buttons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
  }
  QMessageBox box(toIcon(r.icon), r.title, r.text, buttons);
  box.setDefaultButton(toButton(r.defaultAnswer));
  switch (box.exec()) {
    case QMessageBox::Yes: return suiteBox::Answer::Yes;
    case QMessageBox::No: return suiteBox::Answer::No;
    case QMessageBox::Cancel: return suiteBox::Answer::Cancel;
    case QMessageBox::Ok: return suiteBox::Answer::Ok;
    default: break;
  }
  // Closed by the window's close button.
  return r.buttons == suiteBox::Buttons::YesNo ? suiteBox::Answer::No : suiteBox::Answer::Cancel;
}

void terminate() {
  g_terminationRequested = true;
  suiteBox::setEnding(true);
  // Open menus, boxes and dialogs run loops of their own that would keep the end waiting.
  for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
  for (int i = 0; i < 16; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }
  if (g_terminate) g_terminate();
  else QCoreApplication::quit();
}

}  // namespace

QString usageText(const ProgramInfo& info) { return QStringLiteral("Usage: ") + info.usage + QLatin1Char('\n'); }

QString versionText(const ProgramInfo& info) { return info.command + QLatin1Char(' ') + suiteVersion::Number() + QLatin1Char('\n'); }

ParseResult parseArguments(const ProgramInfo& info, const QStringList& arguments) {
  ParseResult r;
  auto fail = [&r](const QString& why) {
    r.kind = ParseResult::Error;
    r.error = why;
    return r;
  };
  bool onlyFiles = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (onlyFiles || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
      r.args.files << a;
      continue;
    }
    if (a == QLatin1String("--")) {
      onlyFiles = true;
      continue;
    }
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      r.kind = ParseResult::Help;
      return r;
    }
    if (a == QLatin1String("--version")) {
      r.kind = ParseResult::Version;
      return r;
    }
    const qsizetype eq = a.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? a : a.left(eq);
    const bool home = name == QLatin1String("--home");
    if (home || info.valueOptions.contains(name)) {
      QString value;
      if (eq >= 0) {
        value = a.mid(eq + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return fail(QStringLiteral("option %1 needs a value").arg(name));
      }
      if (home) r.args.home = value;
      else {
        r.args.values[name] = value;
        r.args.lists[name] << value;
      }
      continue;
    }
    if (eq < 0 && info.flagOptions.contains(a)) {
      r.args.flags << a;
      continue;
    }
    return fail(QStringLiteral("unknown option %1").arg(a));
  }
  if (info.maxFiles >= 0 && r.args.files.size() > info.maxFiles) {
    return fail(info.maxFiles == 0 ? QStringLiteral("no file argument is taken") : QStringLiteral("too many file arguments"));
  }
  return r;
}

void onTerminate(std::function<void()> handler) { g_terminate = std::move(handler); }
bool terminationRequested() { return g_terminationRequested; }

int run(int& argc, char** argv, const ProgramInfo& info, const Body& body) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const ParseResult parsed = parseArguments(info, arguments);
  if (parsed.kind == ParseResult::Help) {
    std::fputs(qPrintable(usageText(info)), stdout);
    return 0;
  }
  if (parsed.kind == ParseResult::Version) {
    std::fputs(qPrintable(versionText(info)), stdout);
    return 0;
  }
  if (parsed.kind == ParseResult::Error) {
    std::fprintf(stderr, "%s: %s\n%s", qPrintable(info.command), qPrintable(parsed.error), qPrintable(usageText(info)));
    return 2;
  }
  if (info.headless && info.headless(parsed.args)) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else {
    platform::chooseWindowPlatform(info.command);
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(info.name);
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own dialogs and standard buttons speak the user's language; without the translation
  // files installed they stay English.
  auto* qtTranslator = new QTranslator(&app);
  if (qtTranslator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(qtTranslator);
  platform::setSuiteFolder(platform::suiteFolderFromArgs(parsed.args.home.isEmpty()
                                                             ? QStringList{}
                                                             : QStringList{QStringLiteral("--home"), parsed.args.home}));
  registerFontSubstitutions();
  suiteBox::setEnding(false);
  suiteBox::setHandler(showDialog);
  // From here on a kill or a logout ends the run orderly, even during start-up.
  platform::onTerminationSignal(terminate);
  const int code = body(app, parsed.args);
  suiteBox::setHandler({});
  return code;
}

}  // namespace suiteApp
