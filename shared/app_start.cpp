#include "app_start.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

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
// Boxes open that were shown before the event loop ran; each runs a loop of its own.
int g_boxesBeforeLoop = 0;

bool mainLoopRunning() { return QThread::currentThread()->loopLevel() > g_boxesBeforeLoop; }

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
  const bool beforeLoop = !mainLoopRunning();
  if (beforeLoop) ++g_boxesBeforeLoop;
  const int answer = box.exec();
  if (beforeLoop) --g_boxesBeforeLoop;
  switch (answer) {
    case QMessageBox::Yes: return suiteBox::Answer::Yes;
    case QMessageBox::No: return suiteBox::Answer::No;
    case QMessageBox::Cancel: return suiteBox::Answer::Cancel;
    case QMessageBox::Ok: return suiteBox::Answer::Ok;
    default: break;
  }
  // Closed by the window's close button.
  return r.buttons == suiteBox::Buttons::YesNo ? suiteBox::Answer::No : suiteBox::Answer::Cancel;
}

// Quitting does nothing while the event loop has not started, so the end is asked again until
// the loop runs and ends.
void endWhenLoopStarts() {
  auto* again = new QTimer(qApp);
  again->setInterval(10);
  QObject::connect(again, &QTimer::timeout, again, [again] {
    QCoreApplication::exit(0);
    if (mainLoopRunning() && !QApplication::activeModalWidget()) {
      again->stop();
      again->deleteLater();
    }
  });
  again->start();
}

void terminate() {
  const bool beforeLoop = !mainLoopRunning();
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
  if (beforeLoop) endWhenLoopStarts();
}

// Messages of the platform's start are held back: when no display takes the connection Qt
// ends with several lines and an abort, where one line and exit code 1 say it better.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};
std::vector<HeldMessage> g_held;
QString g_command;
QtMessageHandler g_previous = nullptr;

// `quiet`: work without a window, which speaks on standard error only of its own failures.
void replayHeld(QtMessageHandler handler, bool quiet) {
  for (const HeldMessage& m : g_held) {
    // Qt's own runtime folder, which the offscreen platform asks for and never uses.
    if (quiet && m.text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) continue;
    const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                     m.function.isNull() ? nullptr : m.function.constData(),
                                     m.category.isNull() ? nullptr : m.category.constData());
    handler(m.type, context, m.text);
  }
  g_held.clear();
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    if (g_command.isEmpty()) {
      replayHeld(g_previous, false);
      return g_previous(type, context, text);
    }
    std::fprintf(stderr, "%s: no window can open: the display refused the connection (DISPLAY=%s, WAYLAND_DISPLAY=%s); "
                 "scripts can run it without a display with QT_QPA_PLATFORM=offscreen\n",
                 qPrintable(g_command), qgetenv("DISPLAY").constData(), qgetenv("WAYLAND_DISPLAY").constData());
    std::_Exit(1);
  }
  g_held.push_back({type, context.file, context.function, context.category, context.line, text});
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
  const bool headless = info.headless && info.headless(parsed.args);
  if (headless) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else {
    if (const QString missing = platform::missingDisplay(); !missing.isEmpty()) {
      std::fprintf(stderr, "%s: no window can open: %s; scripts can run it without a display with QT_QPA_PLATFORM=offscreen\n",
                   qPrintable(info.command), qPrintable(missing));
      return 1;
    }
    platform::chooseWindowPlatform(info.command);
  }

  // Without a window the platform cannot fail for want of a display: Qt's own words stand.
  g_command = headless ? QString() : info.command;
  g_previous = qInstallMessageHandler(holdMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(g_previous);
  replayHeld(g_previous, headless);
  QApplication::setApplicationName(info.name);
  // Qt's own dialogs and standard buttons speak the user's language; without the translation
  // files installed they stay English.
  auto* qtTranslator = new QTranslator(&app);
  if (qtTranslator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(qtTranslator);
  QApplication::setQuitOnLastWindowClosed(info.end == ProgramInfo::End::WithLastWindow);
  if (info.icon.paint) QApplication::setWindowIcon(programIcon::icon(info.icon));
  QGuiApplication::setDesktopFileName(info.desktopFileName.isEmpty() ? info.command : info.desktopFileName);
  platform::setSuiteFolder(platform::suiteFolderFromArgs(parsed.args.home.isEmpty()
                                                             ? QStringList{}
                                                             : QStringList{QStringLiteral("--home"), parsed.args.home}));
  registerFontSubstitutions();
  suiteBox::setEnding(false);
  suiteBox::setHandler(showDialog);
  // From here on a kill or a logout ends the run orderly, even during start-up. Work without a
  // window has no loop to hear the signal in; it writes its files whole and may stop anywhere.
  if (headless) platform::exitOnTerminationSignal();
  else platform::onTerminationSignal(terminate);
  const int code = body(app, parsed.args);
  suiteBox::setHandler({});
  return code;
}

}  // namespace suiteApp
