#pragma once
// Kavrel's program-wide state and the work its windows share: the program folder, the list
// file, the flags the image list reads, loading sheets, installing and opening documents.
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace mdlKavrel {

// The suite folder Kavrel works in (ends in "/"); the list file and install folder live there.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);
// The list file under either spelling of its name, or "ghost.txt" when there is none yet.
QString ListFilePath();

// Takes the lock of the list file for the rest of the run, so that no other Kavrel and no
// drop install in the viewer writes the list meanwhile. False when another program holds it;
// `busy` then tells the user who. A folder that takes no lock file is worked in unlocked.
bool LockList(QString* busy = nullptr, int waitMs = 2000);
void UnlockList();
// The message of a list another program is editing.
QString ListBusyText(const QString& holder);

// The ghost table as Kavrel reads it (no built-in ghost, unknown dates marked, read errors
// reported), loaded from the list file.
int LoadList();
bool SaveList();

// Set by every change the image list has to redraw for; the image list clears it.
bool ImageListStale();
void SetImageListStale(bool stale);
// The ghost the picture viewer shows.
int PictureViewerGhost();
void SetPictureViewerGhost(int index);

// A surface file into a picture; false when it is missing or cannot be read.
bool LoadSurfacePicture(QImage& area, const QString& path);

// The definition file with the desktop's default program.
void OpenDefinition(const QString& path);
// A home page address as written in a definition, when it is a web address: http or https
// with a host. Anything else (a bare name, a relative path, "https:x.desktop") could name a
// local file or program, so a downloaded definition gets nothing for it.
std::optional<QUrl> HomePageAddress(const QString& url);
// Opens a ghost's home page when HomePageAddress accepts it; the desktop gets the parsed
// address, never the text.
bool OpenHomePage(const QString& url);
// A file Kavrel wrote itself (the link pages).
void OpenOwnFile(const QString& path);

// Log lines (CR LF kept) and the result of installing one definition file.
struct InstallStep {
  int result = 0;  // index >= 1, -1 a file of that name exists, else failed
  QStringList log;
};
InstallStep InstallOne(const QString& path, bool overwrite);

inline constexpr int kMaxDropFiles = 64;
struct DropOutcome {
  bool tooMany = false;
  int installed = 0;
  QStringList log;
};
// Installs dropped files in order; `progress` gets the entry count after each success.
DropOutcome InstallDropped(const QStringList& paths, bool overwrite, const std::function<void(int)>& progress = {});

// The message log's rule: old text, CR LF, the new line.
QString AppendLog(const QString& log, const QString& line);

}  // namespace mdlKavrel
