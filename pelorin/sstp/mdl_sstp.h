#pragma once
// Pelorin's SSTP intake: NOTIFY and SEND become script requests that wait in the time-critical
// slot or in the ring for the playback; EXECUTE commands are answered at once.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "shared/sstp_text.h"

namespace mdlSSTP {

struct ScriptRequest {
  QString Sender;
  QString Target;
  QString Script;
  int16_t GhostNo = 0;
  QString RecvTime;
  QString Marker;
  int32_t ClientHWnd = 0;
  int32_t ScriptBytes = 0;
  bool FlashOK = false;
  bool KeepSurface = false;
  bool UseActiveDesign = false;
  bool NoActiveDesign = false;
  bool GhostMissing = false;
  bool NoBalloonClear = false;
  bool BoldScript = false;

  bool operator==(const ScriptRequest&) const = default;
};

inline constexpr int kRingSize = 33;
// How long the Quiet lock holds back other clients.
inline constexpr uint32_t kQuietLockMs = 16000;
inline constexpr char16_t kOwnTalkTarget[] = u"ＰＬたん,うにゅうモドキ";
inline constexpr char16_t kOwnName[] = u"ＰＬたん";

// One entry of the sender actions: a name and eight flag digits.
struct SenderAction {
  QString Name;
  QString Flags;
  bool operator==(const SenderAction&) const = default;
};

// --- requests ------------------------------------------------------------------------------

// A NOTIFY or SEND request as text; the answer is the status line with its CR LF.
QString DoScriptRequest(const QString& text);
// An EXECUTE request as text; the answer is the status line and body lines, each with CR LF.
QString DoExecuteRequest(const QString& text);
// Makes a client's script harmless: its quit and its "\M" tags are shown as text.
QString SanitizeScript(const QString& script);

// The viewer's own features that count as an outside request (clipboard, boot talk, ...).
void SendLocalScript(const QString& script, const QString& sender, const QString& ifghost);
// The viewer's own talk, played next whatever waits; neither refused nor logged.
void PushOwnTalk(const QString& script);
// A logged request played again next.
void PushReplay(const ScriptRequest& record);

// --- the queue -----------------------------------------------------------------------------

void ClearTimeCritical();
bool HasPendingScript();
// The time-critical record first, else the oldest ring record; an empty record when none waits.
ScriptRequest PopScriptRequest();
int GetQueueCount();
qint64 GetQueueBytes();
// Drops every record waiting in the ring (the time-critical slot stays).
void BreakSstpQueue();

void SetUseSstpBuffer(bool on);
void SetRefuseSstp(bool on);

// Reads the SenderActions setting ("name:digits||name:digits...").
void LoadSenderActions(const QString& text);

// Sends the window message of a script's tag ("msg,wparam,lparam") to the client's window.
bool SendClientMessage(int32_t hwnd, const QString& args);

// Every accepted request is handed here (the log).
void SetLogSink(std::function<void(const ScriptRequest&)> sink);

// "Ver. R<major>.<minor>.<revision>"
QString VersionText();

// The server status lines joined by CR LF, without one after the last.
QString GetServerStatus();

// --- module state, for the playback, the menus and the tests ---------------------------------

ScriptRequest TimeCriticalSlot();
int16_t RingHead();
int16_t RingTail();
bool RefuseSstp();
bool UseBuffer();
uint32_t QuietSince();
int32_t QuietHolder();
std::vector<SenderAction> SenderActionTable();
int SenderActionCount();

// Everything as at program start: empty queue, no lock, no sender actions, no log sink,
// no hooked window.
void ResetSstpState();

}  // namespace mdlSSTP
