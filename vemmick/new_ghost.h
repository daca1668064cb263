#pragma once
// A new ghost definition from the fixed template: the file name and the two names are asked
// for, the file is written in the program's folder, then loaded and opened for editing.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace mdlNewGhost {

// "2003/07/09" for 9 July 2003.
QString TemplateDate(const QDate& date);
// The thirteen lines of the template.
QStringList TemplateLines(const QString& sakuraName, const QString& unyuName, const QDate& today);

// Writes the template to `path`, asking before an existing file is replaced; false when it
// was not written (declined, or the save failed, which is shown).
bool WriteGhostTemplate(const QString& path, const QString& sakuraName, const QString& unyuName);

// An input box: the answer, nothing when it was cancelled.
using AskInput = std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& defaultText)>;

// Where a file name typed into the first box is written: in `folder` (ending in "/"), with ".txt".
QString NewGhostPath(const QString& folder, const QString& answer);

// The three boxes and the writing. The path to load and open afterwards (also when the user
// kept an existing file or writing failed); empty when a box was left empty or cancelled.
QString NewGhostCommand(const QString& folder, const AskInput& ask);

}  // namespace mdlNewGhost
