/*
 * Keeps Kavrel's program-wide state in one function-local State object, created on first use, that
 * holds the program folder, the image list's stale flag, the viewer's ghost and the list lock. The
 * other functions read the folder from it and hand work to the shared ghost table, list file, lock
 * and shell helpers. Install results come back as log lines with CR LF ends.
 */
#include "kavrel_state.h"

#include <QUrl>

#include <memory>

#include "platform/shell.h"
#include "platform/suite_folder.h"
#include "shared/datapath.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/ghost_list_lock.h"
#include "shared/mdl_func.h"
#include "shared/picture_file.h"

namespace mdlKavrel {
namespace {

struct State {
  QString folder;
  // Starts true, so the image list counts as stale before anything is drawn.
  bool stale = true;
  int viewerGhost = 0;
  std::unique_ptr<mdlGhostList::ListLock> lock;
};

State& st() {
  static State s;
  return s;
}

const QString kExists = QStringLiteral(u"・インストール失敗。既にファイルが存在します。\r\n");
const QString kNoGhost = QStringLiteral(u"・インストール失敗。ゴーストが定義されていません。\r\n");

}  // namespace

QString ProgramFolder() {
  State& s = st();
  // Until a folder is set, the first call asks the platform for the suite folder and keeps it.
  if (s.folder.isEmpty()) s.folder = platform::suiteFolder();
  return s.folder;
}

void SetProgramFolder(const QString& folder) {
  // A trailing slash is added, so "C:/suite" becomes "C:/suite/"; an empty folder stays empty, and
  // the next ProgramFolder call falls back to the platform again.
  st().folder = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString ListFilePath() {
  // Pelorin's spelling first; its lower-case name is the one created when neither exists.
  const QString wanted = ProgramFolder() + QStringLiteral("ghost.txt");
  const QString found = text::findFile(wanted);
  // When findFile reports nothing, the wanted path is returned, so a new list file gets that name.
  return found.isEmpty() ? wanted : found;
}

bool LockList(QString* busy, int waitMs) {
  State& s = st();
  // A lock this run already holds is kept without a new attempt.
  if (s.lock && s.lock->isLocked()) return true;
  s.lock = std::make_unique<mdlGhostList::ListLock>(ProgramFolder());
  // Any result but Held keeps the lock object and returns true; on Held the holder's name goes
  // into the message and the object is dropped.
  if (s.lock->tryLock(waitMs) != mdlGhostList::ListLock::Result::Held) return true;
  if (busy) *busy = ListBusyText(s.lock->holder());
  s.lock.reset();
  return false;
}

void UnlockList() { st().lock.reset(); }

QString ListBusyText(const QString& holder) {
  return QStringLiteral(u"ゴーストリストは %1 が編集中です。そちらを閉じてから開いてください。")
      .arg(holder.isEmpty() ? QStringLiteral(u"他のプログラム") : holder);
}

int LoadList() {
  // The options are set before the reset and the load, so the table is always read Kavrel's way.
  mdlGhost::SetGhostTableOptions({/*builtInGhost*/ false, /*markUnknownDates*/ true, /*reportReadErrors*/ true});
  mdlGhost::ResetGhostTable();
  return mdlGhostList::LoadGhostList(ListFilePath());
}

bool SaveList() { return mdlGhostList::SaveGhostList(); }

bool ImageListStale() { return st().stale; }
void SetImageListStale(bool stale) { st().stale = stale; }
int PictureViewerGhost() { return st().viewerGhost; }
void SetPictureViewerGhost(int index) { st().viewerGhost = index; }

bool LoadSurfacePicture(QImage& area, const QString& path) {
  QImage picture;
  if (!LoadPictureFile(picture, path) || picture.isNull()) return false;
  area = picture.convertToFormat(QImage::Format_RGB32);
  return true;
}

void OpenDefinition(const QString& path) {
  if (!path.isEmpty()) mdlFunc::OpenWithShell(path);
}

std::optional<QUrl> HomePageAddress(const QString& url) {
  const QUrl u(url, QUrl::TolerantMode);
  const QString scheme = u.scheme();  // QUrl keeps schemes in lower case
  if (!u.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || u.host().isEmpty())
    return std::nullopt;
  return u;
}

bool OpenHomePage(const QString& url) {
  // Texts shorter than five characters are refused before any parsing.
  if (url.size() < 5) return false;
  const std::optional<QUrl> address = HomePageAddress(url);
  if (!address) return false;
  platform::openAddress(*address);
  return true;
}

void OpenOwnFile(const QString& path) { platform::openWithDesktop(path, ProgramFolder()); }

InstallStep InstallOne(const QString& path, bool overwrite) {
  InstallStep step;
  step.log << QStringLiteral("[ ") + path + QStringLiteral(" ]");
  QString error;
  step.result = mdlGhostList::InstallGhostDefinition(path, overwrite, &error);
  // A -1 logs the existing file; any other result below 1 logs the reader's error, with its line
  // ends turned into CR LF, and then the no-ghost line.
  if (step.result == -1) {
    step.log << kExists;
  } else if (step.result < 1) {
    if (!error.isEmpty()) step.log << error.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    step.log << kNoGhost;
  } else {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(step.result);
    step.log << QStringLiteral("[ ") + g.SakuraName + QStringLiteral(u" ＆ ") + g.UnyuName + QStringLiteral(u" ]ｲﾝｽﾄｰﾙ.");
  }
  return step;
}

DropOutcome InstallDropped(const QStringList& paths, bool overwrite, const std::function<void(int)>& progress) {
  DropOutcome out;
  // More than 64 paths install nothing; only tooMany is set.
  if (paths.size() > kMaxDropFiles) {
    out.tooMany = true;
    return out;
  }
  for (const QString& path : paths) {
    InstallStep step = InstallOne(path, overwrite);
    out.log << step.log;
    if (step.result >= 1) {
      // Each success adds the new entry's error report after its log, and progress gets the new
      // entry count.
      out.log << mdlGhost::GhostErrorReport(step.result);
      ++out.installed;
      if (progress) progress(mdlGhost::GhostCount());
    }
  }
  return out;
}

QString AppendLog(const QString& log, const QString& line) { return log + QStringLiteral("\r\n") + line; }

}  // namespace mdlKavrel
