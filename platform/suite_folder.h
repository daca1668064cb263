#pragma once
#include <QString>
#include <QStringList>

namespace platform {

// The folder every program of the suite keeps its files in: "--home DIR" when given,
// else $XDG_DATA_HOME/pelorin (~/.local/share/pelorin). Created on first use; ends in "/".
QString suiteFolderFromArgs(const QStringList& args);
QString suiteFolder();
// The folder once a program has chosen it; empty before, and nothing is created.
QString knownSuiteFolder();
void setSuiteFolder(const QString& folder);

}  // namespace platform
