#pragma once
// Pelorin's entries in the FMO: the shared block through which SSTP clients find the viewer's
// window and its ghosts. Other programs' entries in the block are kept as they are.
#include "shared/fmo_entry.h"
#include "shared/fmo_text.h"
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/window_endpoint.h"

namespace mdlFMO {

using fmoText::kDefaultFMOName;
inline constexpr int kMaxOpenBlocks = 5;
inline constexpr int kMaxHeldMutexes = 5;
inline constexpr int kMaxForeignEntries = 512;

using FMOEntry = ::FMOEntry;

struct ReadResult {
  bool ok = false;
  QString text;
};

// Given once, before anything is published: the window that receives Direct SSTP.
void SetMainWindow(platform::WindowHandle handle);
platform::WindowHandle MainWindow();

// Where failure boxes go; without one they go through the suite's message box.
void SetMessageBox(std::function<void(const QString& text, const QString& title)> box);

// Opens (creating it when missing) and keeps the block; true when it is open.
bool OpenFMOBlock(const QString& name);
// An empty name lets go of every kept block.
void ReleaseFMOBlock(const QString& name);
bool LockFMO(const QString& name);
// An empty name releases every held mutex.
void UnlockFMO(const QString& name);
ReadResult ReadFMO(const QString& name);
bool WriteFMO(const QString& text, const QString& name);

// Appends one entry to the own text being built; false when de-duplication drops it.
bool AddFMOEntry(platform::WindowHandle hwnd, const QString& name, const QString& keroname);
// The text without Pelorin's own entries (and whatever stands between them).
QString RemoveOwnEntries(const QString& text);
// The block name actually used for `name`.
QString ValidFMOName(const QString& name);

bool PublishGhosts(const QString& name, bool dedup);
bool UnpublishGhosts();
bool SetFMOKeeper(platform::WindowHandle hwnd, bool on);
// Publishes as the settings say; the result is kept for the clock's retry.
bool RefreshFMO();
// At start-up before the ghost list is loaded, when UseQuickBoot is on: the built-in ghost
// alone, without de-duplication or keeper. False when not done or not written.
bool QuickPublish();

// Clock timer, at every change of the minute.
void OnMinuteChanged(int minute);
// Playback timer, when idle: runs a requested refresh. False when none was requested.
bool PerformRequestedRefresh();
bool RefreshRequested();
bool LastRefreshSucceeded();

// Another program reported an FMO update: a refresh, and the first reports as the viewer's talk.
void ReloadFMOatSSP();
int SspReportCount();

// The mutex "sakura" that tells other programs a mascot program is running.
void HoldSakuraMutex(bool on);
bool SakuraMutexHeld();

// The exit sequence: own entries withdrawn, keeper off, every mutex and block let go.
void ShutdownFMO();

// What the publisher holds now.
QString CurrentFMOName();
QString RequestedFMOName();
bool KeeperOn();
QString OwnText();
int RunningNumber();
std::vector<FMOEntry> ForeignEntries();
QStringList OpenBlockNames();
QStringList HeldMutexNames();

// Lets go of every block and mutex without writing and forgets all state, the window and the
// box included: the publisher as a new run finds it.
void ResetPublisher();

}  // namespace mdlFMO
