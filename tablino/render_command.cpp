/*
 * Describes Tablino's command line to the shared start-up code and carries out the windowless
 * `--render` path. ProgramInfo tells the start-up which options take a value, which is a flag, how
 * many files are allowed and that `--render` means no window. RunRender then checks mode and size
 * and resolves the output folder. It loads and checks the definition, draws the table and writes
 * the pages, printing each written path. Usage errors and rejected definitions end with kRejected;
 * an uncreatable folder, an unreadable sheet or an unwritten page ends with kFailed; success ends
 * with kRendered.
 */
#include "render_command.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "platform/suite_folder.h"
#include "tablino/tablino_icon.h"
#include "tablino/table_source.h"

namespace tablinoCommand {
namespace {

// Converts the text to UTF-8 and flushes after each write, so what is printed reaches the stream
// at once rather than waiting in the C library's buffer.
void printTo(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
  std::fflush(stream);
}

// Prefixes the program name and ends the line, then returns `code` unchanged so callers can write
// `return fail(...)`.
int fail(int code, const QString& why) {
  printTo(stderr, QStringLiteral("tablino: ") + why + QLatin1Char('\n'));
  return code;
}

}  // namespace

suiteApp::ProgramInfo ProgramInfo() {
  suiteApp::ProgramInfo info;
  info.name = QStringLiteral("Tablino");
  info.command = QStringLiteral("tablino");
  info.usage = QStringLiteral(
      "tablino [--home DIR] [FILE]\n"
      "       tablino [--home DIR] --render FILE [--mode block|single|hybrid] [--size card|a4|one] [--out DIR]\n"
      "\n"
      "Shows the surface table of the ghost definition FILE and saves it as bitmap pages.\n"
      "  --home DIR   the suite folder (wall.jpg and the pages); default $XDG_DATA_HOME/pelorin\n"
      "  --render     writes the pages of FILE without a window and prints their paths, one a line;\n"
      "               exits 0, 1 when a page or the sprite sheet cannot be handled, or 2 with the\n"
      "               checker's report on standard error when the definition is rejected\n"
      "  --mode M     block (blocks of five, default), single (single surfaces) or hybrid\n"
      "  --size S     card (4 rows a page), a4 (10 rows a page, default) or one (a single page)\n"
      "  --out DIR    the folder the pages are written to (default: the suite folder)\n"
      "  --help       this text\n"
      "  --version    print the version number");
  // `--render` stands alone, while the other three take the next argument as their value; maxFiles
  // allows at most one FILE.
  info.valueOptions = {QStringLiteral("--mode"), QStringLiteral("--size"), QStringLiteral("--out")};
  info.flagOptions = {QStringLiteral("--render")};
  info.maxFiles = 1;
  // Windowless exactly when `--render` was given; mode, size and out alone still open the window.
  info.headless = [](const suiteApp::Arguments& a) { return a.has(QStringLiteral("--render")); };
  info.icon = TablinoIconMark();
  info.desktopFileName = QStringLiteral("tablino");
  return info;
}

// Exact, case-sensitive comparison; any other name gives nullopt, which RunRender turns into a
// usage error.
std::optional<mdlTable::DisplayMode> ModeNamed(const QString& name) {
  if (name == QLatin1String("block")) return mdlTable::DisplayMode::Block;
  if (name == QLatin1String("single")) return mdlTable::DisplayMode::Single;
  if (name == QLatin1String("hybrid")) return mdlTable::DisplayMode::Hybrid;
  return std::nullopt;
}

// Same rule as ModeNamed: only the three exact names are accepted.
std::optional<mdlPages::OutputSize> SizeNamed(const QString& name) {
  if (name == QLatin1String("card")) return mdlPages::OutputSize::Card;
  if (name == QLatin1String("a4")) return mdlPages::OutputSize::A4;
  if (name == QLatin1String("one")) return mdlPages::OutputSize::One;
  return std::nullopt;
}

int RunRender(const suiteApp::Arguments& args) {
  const suiteApp::ProgramInfo info = ProgramInfo();
  // A usage error prints the reason and then the whole usage text, and exits with kRejected, the
  // same code as a rejected definition.
  auto usageError = [&info](const QString& why) {
    printTo(stderr, QStringLiteral("tablino: ") + why + QLatin1Char('\n') + suiteApp::usageText(info));
    return kRejected;
  };
  // Defaults are filled in before the check, so a missing `--mode` is block and a missing `--size`
  // is a4, as the usage text says.
  const auto mode = ModeNamed(args.value(QStringLiteral("--mode"), QStringLiteral("block")));
  if (!mode) return usageError(QStringLiteral("--mode takes block, single or hybrid"));
  const auto size = SizeNamed(args.value(QStringLiteral("--size"), QStringLiteral("a4")));
  if (!size) return usageError(QStringLiteral("--size takes card, a4 or one"));
  // Checked after mode and size, so a bad option value is reported even when the file is also
  // missing.
  if (args.files.isEmpty()) return usageError(QStringLiteral("--render needs a definition file"));

  QString out = platform::suiteFolder();
  if (const QString given = args.value(QStringLiteral("--out")); !given.isEmpty()) {
    // mkpath also succeeds for a folder that already exists. The slash added below keeps `out` in
    // the same form as the suite folder, which this code joins to file names by plain
    // concatenation (folder + "wall.jpg").
    if (!QDir().mkpath(given)) return fail(kFailed, QStringLiteral("cannot make the folder %1").arg(given));
    out = QDir(given).absolutePath() + QLatin1Char('/');
  }

  // The single allowed file is resolved against the current directory before it is handed to the
  // checker.
  const QString path = QFileInfo(args.files.first()).absoluteFilePath();
  const mdlTableSource::LoadResult loaded = mdlTableSource::LoadTableGhost(path);
  if (!loaded.Loaded) {
    // The report is normalised to LF line endings and given a final newline, so it prints as whole
    // lines on standard error.
    QString report = loaded.Report;
    report.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!report.endsWith(QLatin1Char('\n'))) report += QLatin1Char('\n');
    printTo(stderr, report);
    return kRejected;
  }
  // The wallpaper is always taken from the suite folder, even when `--out` sends the pages
  // elsewhere.
  const mdlTable::TableDrawing drawing = mdlTable::RenderTable(loaded.Ghost, *mode, platform::suiteFolder());
  if (!drawing.Drawn) return fail(kFailed, drawing.Error);
  const mdlPages::PageOutput written = mdlPages::WritePages(drawing.Picture, drawing.RowCount, *size, out);
  // Every page that was written is printed before a failure is reported, so standard output lists
  // exactly the files that exist.
  for (const QString& p : written.Written) printTo(stdout, p + QLatin1Char('\n'));
  if (!written.Failed.isEmpty()) return fail(kFailed, QStringLiteral("cannot write %1").arg(written.Failed));
  return kRendered;
}

}  // namespace tablinoCommand
