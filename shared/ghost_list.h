#pragma once
// The ghost list file: which definitions make up the installed ghosts, and where new ones
// are copied to.
#include <QString>
#include <cstdint>
#include <functional>

namespace mdlGhostList {

// Listed ghosts beyond this many entries (built-in ones included) are not loaded.
constexpr int kMaxGhosts = 5000;

struct InstallSettings {
  QString Folder = QStringLiteral("Ghost");  // relative to the list folder, no trailing "\"
  bool PrivDir = false;
  bool FmoDefault = true;
};

// Rebuilds the ghost table from the file; the count, 0 after an error in the file.
int16_t LoadGhostList(const QString& listPath);
// Writes the table to the list path of the last reading; false when it could not be written
// (the previous file is then left as it was).
bool SaveGhostList();
// The installed ghost's index, -1 when a file of that name is already installed, 0 when it
// failed. `error` receives a definition's read error in Kavrel's copy.
int InstallGhostDefinition(const QString& sourcePath, bool overwrite, QString* error = nullptr);

// The install folder as the list file or the settings panel give it, cut down to one folder
// name directly under the list folder: separators are dropped, blanks trimmed, and "." or ".."
// mean the list folder itself (empty).
QString InstallFolderName(const QString& typed);

InstallSettings GetInstallSettings();
void SetInstallSettings(const QString& folder, bool privDir, bool fmoDefault);

// The list path and its folder (ending in "/") of the last reading.
QString ListPath();
QString ListFolder();

// The message box of a broken list file; tests and forms may replace it.
using ErrorBox = std::function<void(const QString& text, const QString& title)>;
void SetErrorBox(ErrorBox box);

}  // namespace mdlGhostList
