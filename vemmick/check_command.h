#pragma once
// `vemmick --check FILE...`: the strict check without a window, for a ghost author's own
// build or CI.
#include <QStringList>
#include <QTextStream>

namespace mdlCheckCommand {

// Exit codes: nothing above a note, a warning at worst, an error or a file not loaded.
constexpr int kClean = 0;
constexpr int kWarnings = 1;
constexpr int kErrors = 2;

// Checks each file (and measures its sheet), writing its path and then its report lines as
// the report window shows them. The exit code of the worst file.
int CheckFiles(const QStringList& files, QTextStream& out);

// The exit code of one file's findings.
int ExitCodeFor(bool loaded, int worstSeverity);

}  // namespace mdlCheckCommand
