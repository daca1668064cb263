/*
 * Runs the strict check without a window. For each file, CheckFiles runs CheckDefinition and, when
 * the definition loaded, appends the picture report of its sheet. It then prints the path and
 * report lines and keeps the worst exit code from ExitCodeFor over all files.
 */
#include "check_command.h"

#include <QImage>
#include <algorithm>

#include "shared/strict_checker.h"

namespace mdlCheckCommand {

int ExitCodeFor(bool loaded, int worstSeverity) {
  // A file that did not load counts as an error, whatever its findings.
  if (!loaded || worstSeverity == mdlChecker::kError) return kErrors;
  if (worstSeverity == mdlChecker::kWarning) return kWarnings;
  return kClean;
}

int CheckFiles(const QStringList& files, QTextStream& out) {
  int code = kClean;
  for (const QString& path : files) {
    const mdlChecker::CheckResult r = mdlChecker::CheckDefinition(path);
    mdlChecker::Report all = r.DefinitionReport;
    if (r.Loaded) {
      QImage picture;
      bool loaded = false;
      // Only the picture report of the measure is used; the loaded image and flag are left unused
      // here.
      const mdlChecker::SheetMeasure m = mdlChecker::MeasureSurfaceFile(r.Ghost, picture, loaded);
      all.Lines.insert(all.Lines.end(), m.PictureReport.Lines.begin(), m.PictureReport.Lines.end());
    }
    out << path << '\n';
    // Line ends of this system's terminal; the two-line findings keep their second line.
    out << QString(all.Text()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // std::max works because the codes rise with severity (0, 1, 2), so one failing file fixes the
    // result for the whole run.
    code = std::max(code, ExitCodeFor(r.Loaded, all.Worst()));
  }
  out.flush();
  return code;
}

}  // namespace mdlCheckCommand
