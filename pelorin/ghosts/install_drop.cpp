/*
 * Installs ghost definition files dropped on the viewer and reports the outcome as a talk pushed
 * to the script queue. InstallDroppedGhosts keeps the wait pointer on through a BusyPointer guard,
 * refuses drops over kMaxDroppedFiles, then takes the ghost list's lock before any file is
 * installed. Each path goes through mdlGhostList::InstallGhostDefinition, and the report and a
 * per-ghost summary are built as it goes. The list is saved and the window hooks run only when at
 * least one ghost was installed. DroppedFiles turns a drop's URLs into the local file paths that
 * InstallDroppedGhosts expects.
 */
#include "install_drop.h"

#include <QMimeData>
#include <QUrl>

#include "pelorin/state/script_queue.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/ghost_list_lock.h"

namespace mdlGhostDrop {
namespace {

// Queued instead of the report when a drop holds more files than kMaxDroppedFiles; nothing is
// installed then.
const QString kTooMany = QStringLiteral(
    u"\\t\\h\\s[2]わわっ。\\w8\\w8\\s[8]ファイルの数が多すぎます。\\w4\\w8\\uファイルは１６個までで頼むで。\\e");

// Keeps the pointer busy for the whole installation, whichever way it ends.
class BusyPointer {
 public:
  explicit BusyPointer(const InstallHooks& hooks) : hooks_(hooks) {
    if (hooks_.setBusyPointer) hooks_.setBusyPointer(true);
  }
  ~BusyPointer() {
    if (hooks_.setBusyPointer) hooks_.setBusyPointer(false);
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  // A reference, so the hooks passed in must outlive the guard; InstallDroppedGhosts' own
  // parameter does.
  const InstallHooks& hooks_;
};

// The holder's name comes from a file in the list folder: no tag of it may reach the script.
QString listBusyTalk(QString holder) {
  // Backslashes are removed so that the holder's name cannot open a tag in the script; an empty
  // result falls back to a generic program label.
  holder.remove(QLatin1Char('\\'));
  if (holder.isEmpty()) holder = QStringLiteral(u"他のプログラム");
  return QStringLiteral(u"\\t\\h\\s[8]ゴーストリストは今、") + holder +
         QStringLiteral(u"で編集中です。\\w8\\w8\\uそっちを閉じてから、もう一回落としてや。\\e");
}

// Doubles each backslash so a Windows path inside the \_q[...] tag is read as plain text.
QString doubledBackslashes(QString s) { return s.replace(QLatin1Char('\\'), QLatin1String("\\\\")); }

// The part of the summary that presents one installed ghost.
QString summaryOf(const mdlGhost::GhostRecord& g) {
  QString s = QStringLiteral(u"\\G[") + g.GhostId + QStringLiteral(u"]\\x\\w8\\h(") + g.SakuraName +
              QStringLiteral(u")\\w8\\w8\\u(") + g.UnyuName + QStringLiteral(u")\\w8\\h\\n");
  if (!g.Craftman.isEmpty()) s += QStringLiteral(u"\\h\\n by ") + g.Craftman + QStringLiteral(u"\\w8");
  if (!g.Url.isEmpty()) s += QStringLiteral(u"\\h\\n・\\_q") + g.Url + QStringLiteral(u"\\_q\\w8");
  if (!g.Inform.isEmpty()) {
    QString inform = g.Inform;
    // Without this, an \e in the ghost's own text would end the viewer's report in the middle.
    inform.remove(QStringLiteral(u"\\e"));
    inform.remove(QStringLiteral(u"\\-"));
    s += QStringLiteral(u"\\w8\\w8\\u\\n\\n\\h\\n\\n") + inform + QStringLiteral(u"\\w8");
  }
  return s + QStringLiteral(u"\\w8\\w8");
}

}  // namespace

InstallResult InstallDroppedGhosts(const QStringList& paths, bool overwrite, const InstallHooks& hooks) {
  InstallResult result;
  // Declared first so that every return below, including the early ones, turns the wait pointer
  // off again.
  const BusyPointer busy(hooks);
  if (paths.size() > kMaxDroppedFiles) {
    result.report = kTooMany;
    mdlSSTP::scriptQueue().PushOwnTalk(result.report);
    return result;
  }

  // Kavrel saving its own copy of the list later would drop what is installed here.
  mdlGhostList::ListLock lock(mdlGhostList::ListFolder());
  // The lock lives until the function returns, so the install and SaveGhostList both happen while
  // it is held.
  if (lock.tryLock(kListLockWaitMs) == mdlGhostList::ListLock::Result::Held) {
    result.listBusy = true;
    result.report = listBusyTalk(lock.holder());
    mdlSSTP::scriptQueue().PushOwnTalk(result.report);
    return result;
  }

  QString r = QStringLiteral(u"\\t\\u\\s[10]\\h\\s[6]インストール作業報告です。\\w8\\w8");
  QString summary;
  for (const QString& path : paths) {
    r += QStringLiteral(u"\\h\\n\\s[6]ファイル\\n\\_q[") + doubledBackslashes(path) + QStringLiteral(u"]\\_q\\w9\\n");
    // The result is read as follows: -1 means the file already exists, any other value of 0 or
    // below means no ghost was found, and a positive value is the ghost's index.
    const int index = mdlGhostList::InstallGhostDefinition(path, overwrite);
    if (index == -1) {
      r += QStringLiteral(u"\\h\\s[9]既にファイルが存在。\\w9\\n");
      continue;
    }
    if (index <= 0) {
      r += QStringLiteral(u"\\h\\s[9]ゴースト発見できず。\\w9\\n");
      continue;
    }
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(index);
    r += QStringLiteral(u"\\h\\s[0]ゴースト\\C") + g.SakuraName + QStringLiteral(u"\\C確認。\\w9\\n");
    if (g.SakuraName == QLatin1String("ruz")) r += QStringLiteral(u"\\h\\s[2]えっ！？\\w9\\n");
    r += QStringLiteral(u"\\u\\C") + g.SakuraName + QStringLiteral(u"\\C。\\w4\\n");
    QString problems = mdlGhost::GhostErrorReport(index);
    // The error report's CR LF breaks become a short wait plus a balloon line break.
    if (!problems.isEmpty()) r += QStringLiteral(u"\\h\\s[9]") + problems.replace(QLatin1String("\r\n"), QLatin1String("\\w4\\n"));
    r += QStringLiteral(u"\\h\\w8インストール。\\w9\\n");
    summary += summaryOf(g);
    ++result.installed;
  }

  // With three paths, one already present and two installed, installed is 2 and the closing line
  // counts 2 ghosts. With none installed, the list is neither saved nor refreshed.
  if (result.installed == 0) {
    r += QStringLiteral(u"\\h\\n\\s[9]\\w8インストールに失敗しました‥‥。\\w8\\e");
  } else {
    r += QStringLiteral(u"\\h\\nインストールしたゴーストは‥‥\\w4\\w8") + summary +
         QStringLiteral(u"\\h\\G\\s[6]\\w8‥‥\\w8以上、\\w4") + QStringLiteral(u"\\h\\n\\s[0]\\B") +
         QString::number(result.installed) + QStringLiteral(u"\\B体のゴーストをインストールしました。\\w8\\e");
    mdlGhostList::SaveGhostList();
    if (hooks.refreshFmo) hooks.refreshFmo();
    if (hooks.clearSurfaceCache) hooks.clearSurfaceCache();
  }
  result.report = r;
  mdlSSTP::scriptQueue().PushOwnTalk(r);
  return result;
}

// Returns nothing for a null payload, for one without URLs, and for one whose URLs are all
// non-local. In those cases the drop is left to other handlers.
std::optional<QStringList> DroppedFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return std::nullopt;
  QStringList files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  if (files.isEmpty()) return std::nullopt;
  return files;
}

}  // namespace mdlGhostDrop
