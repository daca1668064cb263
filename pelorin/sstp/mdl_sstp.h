#pragma once
// Pelorin's SSTP intake: NOTIFY and SEND become script requests that wait in the script queue
// for the playback; EXECUTE commands are answered at once.
#include <QString>
#include <cstdint>
#include <vector>

#include "pelorin/state/script_queue.h"
#include "shared/sstp_text.h"

namespace mdlSSTP {

// How long the Quiet lock holds back other clients.
inline constexpr uint32_t kQuietLockMs = 16000;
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
// The request SendLocalScript hands on; empty when the script is.
QString LocalScriptRequest(const QString& script, const QString& sender, const QString& ifghost);

// While on, every request is answered 409 (a time-critical script plays, the program ends).
void SetRefuseSstp(bool on);

// Reads the SenderActions setting ("name:digits||name:digits...").
void LoadSenderActions(const QString& text);

// Sends the window message of a script's tag ("msg,wparam,lparam") to the client's window.
bool SendClientMessage(int32_t hwnd, const QString& args);

// "Ver. R<major>.<minor>.<revision>"
QString VersionText();

// The server status lines joined by CR LF, without one after the last.
QString GetServerStatus();

// --- module state, for the playback, the menus and the tests ---------------------------------

bool RefuseSstp();
uint32_t QuietSince();
int32_t QuietHolder();
std::vector<SenderAction> SenderActionTable();
int SenderActionCount();

// Everything as at program start: empty queue, no lock, no sender actions, no hooked window.
void ResetSstpState();

}  // namespace mdlSSTP
