/*
 * Keeps Pelorin's entries in a shared FMO block, with all state held in one file-wide State.
 * Blocks and named mutexes are opened on demand, kept by name up to fixed limits, and let go of by
 * name or all at once. Publishing builds the own text from the built-in ghost, the enabled ghosts
 * marked for the FMO and a さくら/うにゅう entry. commit then locks the block, reads it, cuts out the
 * previous own entries, and writes the own text first with the rest after it. Refreshes follow the
 * settings, can add a keeper entry to the default block, and are requested again by the minute
 * clock.
 */
#include "fmo_publisher.h"

#include <cstdio>
#include <memory>

#include "pelorin/state/script_queue.h"
#include "pelorin/state/settings.h"
#include "platform/fmo_block.h"
#include "platform/named_mutex.h"
#include "shared/fmo_text.h"
#include "shared/ghost_def.h"
#include "shared/message_box.h"
#include "shared/text.h"

namespace mdlFMO {
namespace {

const QString kTitle = QStringLiteral("Pelorin");
const QString kOwnPrefix = QStringLiteral("PELORIN-FileMapObject");
const QString kKeeperPrefix = QStringLiteral("PELORIN-FMOKeeperSystem-");
const QString kCrLf = QStringLiteral("\r\n");
// Foreign entries are looked for in this many lines of a block.
constexpr int kScanLines = 1025;
// At most this many SSP update reports are spoken; the last of them announces that reporting
// stops.
constexpr int kReportLimit = 10;

const QString kTooManyBlocks = QStringLiteral("保持できるFMOの数が超えました。\r\nPelorinを起動してください。");
const QString kCannotCreate = QStringLiteral("FMOが作成できませんでした。\r\nPelorinを再起動するかゴーストリロードを行って下さい。");
const QString kShortReport = QStringLiteral("\\t\\s[6]SSP/CROWよりFMO更新がありました。\\e");
const QString kLastReport = QStringLiteral(
    "\\t\\s[4]SSP/CROWよりFMO更新がありました。\\w4\\w8\\n\\nええと、\\w4回数が多いので、\\w8以後報告しません。\\w4\\w8\\n\\n‥‥\\w4いいですよね？\\e");

struct KeptBlock {
  QString name;
  platform::FmoBlock block;
};

struct HeldMutex {
  QString name;
  platform::NamedMutex mutex;
};

struct State {
  platform::WindowHandle mainWindow = 0;
  // Entries are held through unique_ptr, so a pointer returned by keptBlock stays valid when the
  // vector grows.
  std::vector<std::unique_ptr<KeptBlock>> blocks;
  std::vector<std::unique_ptr<HeldMutex>> mutexes;
  // The block actually written. requestedName below keeps the raw name last asked for; it is empty
  // before the first publication, which switchName relies on.
  QString fmoName = QString::fromUtf16(kDefaultFMOName);
  QString requestedName;
  // Numbers the own entries 1, 2, 3… within one own text; startOwnText sets it back to zero.
  int counter = 0;
  QString ownText;
  bool dedup = false;
  bool keeper = false;
  // Filled only when de-duplication is on; AddFMOEntry compares each new entry against it.
  std::vector<FMOEntry> foreign;
  // Nothing has failed before the first refresh, so the clock has nothing to retry.
  bool lastRefreshOk = true;
  bool mutexFailureShown = false;
  bool refreshRequested = false;
  int reportCount = 0;
  platform::NamedMutex sakuraMutex;
  std::function<void(const QString&, const QString&)> box;
};

State& st() {
  static State s;
  return s;
}

void showBox(const QString& text) {
  State& s = st();
  if (s.box) {
    s.box(text, kTitle);
    return;
  }
  // The suite box gets CRLF turned into LF; a box given through SetMessageBox gets the text as it
  // stands.
  suiteBox::show(suiteBox::Request{QString(text).replace(kCrLf, QStringLiteral("\n")), kTitle});
}

// The last `n` decimal digits of a handle, zero-padded to `n`.
QString lastDigits(platform::WindowHandle hwnd, int n) {
  // For example, handle 123456 with n = 4 gives "3456", and handle 42 gives "0042".
  QString digits = QString::number(qAbs(static_cast<qint64>(hwnd)));
  if (digits.size() > n) digits = digits.right(n);
  return digits.rightJustified(n, QLatin1Char('0'));
}

KeptBlock* keptBlock(const QString& name) {
  for (auto& b : st().blocks)
    if (b->name == name) return b.get();
  return nullptr;
}

void collectForeignEntries(const QString& text) {
  st().foreign = fmoText::readEntries(text, kScanLines, kMaxForeignEntries, Qt::CaseInsensitive, u"PELORIN");
}

// Rewrites the current block with `own` first and every other program's lines after it.
bool commit(const QString& own) {
  const QString name = st().fmoName;
  // LockFMO returns true at once for a mutex already held, as after PublishGhosts locked it for
  // de-duplication. The UnlockFMO below then ends that hold too.
  if (!LockFMO(name)) return false;
  bool ok = false;
  const ReadResult r = ReadFMO(name);
  // A block that cannot be read is not overwritten: the other programs' entries would be lost.
  if (r.ok) ok = WriteFMO(own + RemoveOwnEntries(r.text), name);
  UnlockFMO(name);
  return ok;
}

void startOwnText() {
  State& s = st();
  s.counter = 0;
  s.ownText.clear();
}

// Step 2 of publishing: leaves the old block when another name is asked for.
bool switchName(const QString& name) {
  State& s = st();
  if (name.isEmpty()) return false;
  // Only a move away from a previously published name withdraws the old entries. This must run
  // while fmoName still names the old block, because UnpublishGhosts commits to fmoName.
  if (!s.requestedName.isEmpty() && s.requestedName != name) UnpublishGhosts();
  s.requestedName = name;
  // requestedName keeps the name as given, while fmoName may fall back to the default block.
  s.fmoName = ValidFMOName(name);
  return true;
}

// Added right after startOwnText, so the built-in ghost always gets running number 0001.
void addBuiltInGhost() { AddFMOEntry(st().mainWindow, QStringLiteral("ＰＬたん"), QStringLiteral("うにゅうモドキ")); }

}  // namespace

void SetMainWindow(platform::WindowHandle handle) { st().mainWindow = handle; }
platform::WindowHandle MainWindow() { return st().mainWindow; }

void SetMessageBox(std::function<void(const QString& text, const QString& title)> box) { st().box = std::move(box); }

bool OpenFMOBlock(const QString& name) {
  State& s = st();
  // A block that is already kept succeeds without counting against the limit again.
  if (keptBlock(name)) return true;
  if (static_cast<int>(s.blocks.size()) >= kMaxOpenBlocks) {
    showBox(kTooManyBlocks);
    return false;
  }
  QString error;
  platform::FmoBlock block = platform::FmoBlock::open(name, platform::FmoBlock::Open::OrCreate, fmoText::isEmptyBlock, &error);
  if (!block.isOpen()) {
    showBox(kCannotCreate);
    return false;
  }
  s.blocks.push_back(std::make_unique<KeptBlock>(KeptBlock{name, std::move(block)}));
  return true;
}

void ReleaseFMOBlock(const QString& name) {
  auto& blocks = st().blocks;
  if (name.isEmpty()) {
    blocks.clear();
    return;
  }
  std::erase_if(blocks, [&](const std::unique_ptr<KeptBlock>& b) { return b->name == name; });
}

bool LockFMO(const QString& name) {
  State& s = st();
  // Locking is re-entrant by name: a held mutex is not locked a second time.
  for (const auto& m : s.mutexes)
    if (m->name == name) return true;
  // Beyond kMaxHeldMutexes the lock fails silently, with no box.
  if (static_cast<int>(s.mutexes.size()) >= kMaxHeldMutexes) return false;
  platform::NamedMutex m = platform::NamedMutex::lock(platform::fmoMutexName(name), platform::kMutexWaitMs);
  if (m.state() == platform::MutexState::Failed) {
    // A lock file that cannot be used (a folder, a FIFO, a link) keeps every publication out;
    // say so once, as a block that cannot be made is reported, until a lock works again.
    if (!s.mutexFailureShown) {
      s.mutexFailureShown = true;
      std::fprintf(stderr, "%s: %s\n", qPrintable(kTitle), qPrintable(m.error()));
      showBox(kCannotCreate);
    }
    return false;
  }
  // A mutex that is not Failed but still not locked gets no box, and the failure flag stays as it
  // was.
  if (!m.isLocked()) return false;
  // Cleared after a working lock, so a later failure is reported again.
  s.mutexFailureShown = false;
  s.mutexes.push_back(std::make_unique<HeldMutex>(HeldMutex{name, std::move(m)}));
  return true;
}

void UnlockFMO(const QString& name) {
  auto& mutexes = st().mutexes;
  if (name.isEmpty()) {
    mutexes.clear();
    return;
  }
  std::erase_if(mutexes, [&](const std::unique_ptr<HeldMutex>& m) { return m->name == name; });
}

ReadResult ReadFMO(const QString& name) {
  ReadResult r;
  // Reading opens the block, creating it when missing, so a read can also fail on the block limit.
  if (!OpenFMOBlock(name)) return r;
  KeptBlock* b = keptBlock(name);
  if (!b || !b->block.isOpen()) return r;
  r.ok = true;
  r.text = fmoText::decode(b->block.bytes());
  return r;
}

bool WriteFMO(const QString& text, const QString& name) {
  if (!OpenFMOBlock(name)) return false;
  KeptBlock* b = keptBlock(name);
  if (!b || !b->block.isOpen()) return false;
  const bool ok = b->block.write(0, fmoText::encode(text));
  // Let go of an empty block so that it disappears once no program holds it.
  if (text.isEmpty()) ReleaseFMOBlock(name);
  return ok;
}

bool AddFMOEntry(platform::WindowHandle hwnd, const QString& name, const QString& keroname) {
  State& s = st();
  // "ruz" is the name the keeper entry uses, so it is never dropped as a duplicate.
  if (s.dedup && name != QLatin1String("ruz")) {
    for (const FMOEntry& e : s.foreign)
      if (e.Name == name && e.KeroName == keroname) return false;
  }
  // The counter grows only for entries that are kept, so the numbers stay consecutive.
  ++s.counter;
  // For example, handle 123456 and counter 3 give "PELORIN-FileMapObject34560003".
  const QString id = kOwnPrefix + lastDigits(hwnd, 4) + QString::number(s.counter).rightJustified(4, QLatin1Char('0'));
  s.ownText += fmoText::entryLines(id, hwnd, name, keroname);
  return true;
}

QString RemoveOwnEntries(const QString& text) {
  // Any text of nine characters or fewer comes back empty.
  if (text.size() <= 9) return {};
  const qsizetype first = text.indexOf(kOwnPrefix);
  if (first < 0) return text;
  const qsizetype last = text.lastIndexOf(kOwnPrefix);
  const qsizetype lineEnd = text.indexOf(kCrLf, last);
  const qsizetype cutEnd = lineEnd < 0 ? text.size() : lineEnd + 2;
  // Everything from the first own prefix through the CRLF after the last one is cut, including
  // foreign lines between them. For example, "A\r\nP1\r\nB\r\nP2\r\nC" becomes "A\r\nC" when P1
  // and P2 begin with the prefix.
  return text.left(first) + text.mid(cutEnd);
}

QString ValidFMOName(const QString& name) {
  const QString trimmed = text::trimBlanks(name);
  // An empty name would be no block any client can find.
  if (trimmed.isEmpty()) return QString::fromUtf16(kDefaultFMOName);
  for (QChar c : trimmed) {
    const char16_t u = c.unicode();
    // Only characters from '0' to 'z', excluding backslash and '?', are accepted. "My_FMO2" is
    // kept, but "my fmo" (space) and "a-b" ('-') fall back to the default name.
    if (u < u'0' || u > u'z' || u == u'\\' || u == u'?') return QString::fromUtf16(kDefaultFMOName);
  }
  return trimmed;
}

bool PublishGhosts(const QString& name, bool dedup) {
  State& s = st();
  if (!switchName(name)) return false;
  s.dedup = dedup;
  s.foreign.clear();
  if (dedup) {
    // Held on through the commit (which takes it again at once), so that what was read for
    // de-duplication is what gets rewritten.
    if (!LockFMO(s.fmoName)) return false;
    const ReadResult r = ReadFMO(s.fmoName);
    if (!r.ok) {
      // A failed read releases the lock taken just above before giving up.
      UnlockFMO(s.fmoName);
      return false;
    }
    collectForeignEntries(r.text);
  }
  startOwnText();
  addBuiltInGhost();
  bool defaultAnnounced = false;
  const int count = mdlGhost::GhostCount();
  for (int i = 1; i <= count; ++i) {
    const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
    if (!g.Enabled || !g.PublishInFMO) continue;
    // The flag is set only when the さくら/うにゅう entry was actually added. If de-duplication dropped
    // it, the fallback below is dropped the same way.
    if (AddFMOEntry(s.mainWindow, g.SakuraName, g.UnyuName) && g.SakuraName == u"さくら" &&
        g.UnyuName == u"うにゅう")
      defaultAnnounced = true;
  }
  if (!defaultAnnounced) AddFMOEntry(s.mainWindow, QStringLiteral("さくら"), QStringLiteral("うにゅう"));
  // commit releases the mutex by name, ending the hold taken for de-duplication as well.
  return commit(s.ownText);
}

// With an empty own text, commit leaves only the other programs' lines. If nothing remains,
// WriteFMO lets go of the block.
bool UnpublishGhosts() { return commit(QString()); }

bool SetFMOKeeper(platform::WindowHandle hwnd, bool on) {
  State& s = st();
  // Asking for the current keeper state succeeds without touching the block.
  if (s.keeper == on) return true;
  // The keeper entry always lives in the default block, whichever block the ghosts are published
  // in.
  const QString sakura = QString::fromUtf16(kDefaultFMOName);
  const QString keeper = fmoText::entryLines(kKeeperPrefix + lastDigits(hwnd, 5), hwnd, QStringLiteral("ruz"), QStringLiteral("うにゅうモドキ"));
  if (!LockFMO(sakura)) return false;
  bool ok = false;
  const ReadResult r = ReadFMO(sakura);
  if (r.ok) {
    QString text = r.text;
    // Any keeper line is matched, case-insensitively, and not only this window's.
    const qsizetype at = text.indexOf(kKeeperPrefix, 0, Qt::CaseInsensitive);
    if (at >= 0) {
      const qsizetype lineEnd = text.indexOf(kCrLf, at + keeper.size() - 15);
      // The cut runs through the CRLF that ends the found line, or to the end of the text when no
      // CRLF follows.
      text.remove(at, lineEnd < 0 ? text.size() - at : lineEnd + 2 - at);
    }
    if (on) text += keeper;
    ok = WriteFMO(text, sakura);
    // The flag changes only after a successful write, so a failed change is attempted again on the
    // next call.
    if (ok) s.keeper = on;
  }
  UnlockFMO(sakura);
  return ok;
}

bool RefreshFMO() {
  State& s = st();
  const mdlSettings::SettingsRecord settings = mdlSettings::GetSettings();
  // The keeper is always withdrawn first and added back only when another block is used and
  // KeepNomalFMO is set.
  SetFMOKeeper(s.mainWindow, false);
  bool ok;
  if (settings.UseOtherFMO) {
    ok = PublishGhosts(settings.OtherFMOName, settings.UnsetFMOOfExistingGhost);
    if (settings.KeepNomalFMO) SetFMOKeeper(s.mainWindow, true);
  } else {
    ok = PublishGhosts(QString::fromUtf16(kDefaultFMOName), settings.UnsetFMOOfExistingGhost);
  }
  // OnMinuteChanged reads this flag to retry a failed refresh.
  s.lastRefreshOk = ok;
  return ok;
}

bool QuickPublish() {
  State& s = st();
  const mdlSettings::SettingsRecord settings = mdlSettings::GetSettings();
  if (!settings.UseQuickBoot) return false;
  // The same name switch as a full publication, so a quick boot can also withdraw entries from an
  // older block.
  if (!switchName(settings.UseOtherFMO ? settings.OtherFMOName : QString::fromUtf16(kDefaultFMOName))) return false;
  s.dedup = false;
  s.foreign.clear();
  startOwnText();
  addBuiltInGhost();
  return commit(s.ownText);
}

void OnMinuteChanged(int minute) {
  State& s = st();
  if (!s.lastRefreshOk) s.refreshRequested = true;
  // A failed last refresh is retried at every minute change. The automatic refresh runs at minutes
  // 1, 11, 21, 31, 41 and 51; negative minutes never trigger it.
  if (mdlSettings::GetSettings().AutoRefreshFMO && minute >= 0 && minute % 10 == 1) s.refreshRequested = true;
}

bool PerformRequestedRefresh() {
  State& s = st();
  if (!s.refreshRequested) return false;
  // Cleared before refreshing, so a failed refresh is requested again only by the next minute
  // change.
  s.refreshRequested = false;
  RefreshFMO();
  return true;
}

bool RefreshRequested() { return st().refreshRequested; }
bool LastRefreshSucceeded() { return st().lastRefreshOk; }

void ReloadFMOatSSP() {
  State& s = st();
  if (!mdlSettings::GetSettings().RefreshFMOonSSP) {
    // Turning the setting off resets the count, so reports start over when it is turned on again.
    s.reportCount = 0;
    return;
  }
  RefreshFMO();
  // After kReportLimit reports, refreshes continue without any talk.
  if (s.reportCount >= kReportLimit) return;
  ++s.reportCount;
  // Reports 1 to 9 use the short text; the tenth uses the closing one.
  mdlSSTP::scriptQueue().PushOwnTalk(s.reportCount < kReportLimit ? kShortReport : kLastReport);
}

int SspReportCount() { return st().reportCount; }

void HoldSakuraMutex(bool on) {
  State& s = st();
  if (!on) {
    s.sakuraMutex.unlock();
    return;
  }
  if (s.sakuraMutex.isLocked()) return;
  // Held by another mascot program already: the mutex tells what it should without us.
  s.sakuraMutex = platform::NamedMutex::tryLock(QStringLiteral("sakura"));
}

bool SakuraMutexHeld() { return st().sakuraMutex.isLocked(); }

void ShutdownFMO() {
  State& s = st();
  // Withdrawing comes first because it needs the block and its mutex, which the last two calls let
  // go of.
  UnpublishGhosts();
  SetFMOKeeper(s.mainWindow, false);
  HoldSakuraMutex(false);
  ReleaseFMOBlock(QString());
  UnlockFMO(QString());
}

QString CurrentFMOName() { return st().fmoName; }
QString RequestedFMOName() { return st().requestedName; }
bool KeeperOn() { return st().keeper; }
QString OwnText() { return st().ownText; }
int RunningNumber() { return st().counter; }
std::vector<FMOEntry> ForeignEntries() { return st().foreign; }

QStringList OpenBlockNames() {
  QStringList names;
  for (const auto& b : st().blocks) names.append(b->name);
  return names;
}

QStringList HeldMutexNames() {
  QStringList names;
  for (const auto& m : st().mutexes) names.append(m->name);
  return names;
}

void ResetPublisher() {
  State& s = st();
  // Held objects are released first; then every field, the window and the box included, returns to
  // its default.
  s.sakuraMutex.unlock();
  s.blocks.clear();
  s.mutexes.clear();
  s = State();
}

}  // namespace mdlFMO
