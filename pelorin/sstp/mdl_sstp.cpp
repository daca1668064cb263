#include "mdl_sstp.h"

#include <cstdint>

#include "pelorin/ghosts/ghost_registry.h"
#include "pelorin/state/settings.h"
#include "pelorin/sstp/sstp_window.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/window_endpoint.h"
#include "shared/ghost_def.h"
#include "shared/mdl_func.h"
#include "shared/text.h"

#ifndef PELORIN_VERSION_MAJOR
#define PELORIN_VERSION_MAJOR 0
#endif
#ifndef PELORIN_VERSION_MINOR
#define PELORIN_VERSION_MINOR 0
#endif
#ifndef PELORIN_VERSION_REVISION
#define PELORIN_VERSION_REVISION 0
#endif

namespace mdlSSTP {
namespace {

struct State {
  bool refuse = false;
  uint32_t quietSince = 0;
  int32_t quietHolder = 0;
  std::vector<SenderAction> senderActions;
};

State& st() {
  static State s;
  return s;
}

const QString& crlf() {
  static const QString s = QString::fromUtf16(kCrLf);
  return s;
}

// True while a Quiet lock holds back the window `client`; a lock that has run out is dropped on
// the way. The viewer's own requests (window 0) always pass. Elapsed time is taken modulo 2^32
// so that the wrap of the tick counter neither extends nor cuts a lock.
bool quietLockHolds(int32_t client) {
  State& s = st();
  if (s.quietSince == 0) return false;
  const uint32_t elapsed = platform::clock().tickMs() - s.quietSince;
  if (elapsed > kQuietLockMs) {
    s.quietSince = 0;
    s.quietHolder = 0;
    return false;
  }
  return client != 0 && client != s.quietHolder;
}

bool digitOn(QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); }

// An empty name matches every non-empty sender; nothing matches an empty sender.
bool senderMatches(const QString& sender, const QString& name) { return !sender.isEmpty() && sender.contains(name); }

void applySenderActions(ScriptRequest& r, bool& timeCritical) {
  for (const SenderAction& a : st().senderActions) {
    if (!senderMatches(r.Sender, a.Name)) continue;
    const QString& f = a.Flags;
    if (digitOn(f[0])) timeCritical = true;
    if (digitOn(f[1])) r.KeepSurface = true;
    if (digitOn(f[2])) r.Target = QStringLiteral("*,*");
    if (digitOn(f[3])) r.UseActiveDesign = true;
    if (digitOn(f[4])) r.NoActiveDesign = true;
    if (digitOn(f[5])) r.NoBalloonClear = true;
    if (digitOn(f[6])) r.BoldScript = true;
  }
}

// Digit 1 of the sender's actions: its records go to the time-critical slot.
bool timeCriticalSender(const QString& sender) {
  for (const SenderAction& a : st().senderActions)
    if (senderMatches(sender, a.Name) && digitOn(a.Flags[0])) return true;
  return false;
}

// Removes CR LF pairs until none is left, so that removing one cannot join a CR and an LF
// into a new line break.
QString withoutLineBreaks(QString s) {
  while (s.contains(crlf())) s.remove(crlf());
  return s;
}

// The placeholder steps pair backslashes from the left, but a tag that takes the next character
// as its argument ("\w", "\s", "\q") may take the first backslash of an escape and leave the tag
// behind it whole. Such tags, as the script reader sees them, are escaped once more.
QString escapeTagsStillRead(QString s) {
  if (!s.contains(QLatin1String("\\-")) && !s.contains(QLatin1String("\\M"))) return s;
  int32_t position = 0;
  while (position < s.size()) {
    const int32_t start = position;
    const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(s, position);
    if (t.tag == QLatin1String("\\-") || t.tag == QLatin1String("\\M")) {
      s.insert(start, QLatin1Char('\\'));
      position = start + 2;  // on the escape's second backslash; what the tag read is read again
    }
  }
  return s;
}

}  // namespace

QString SanitizeScript(const QString& script) {
  QString s = text::trimSpaces(QString(script).remove(crlf()));
  s = text::trimSpaces(s.remove(QLatin1Char('\t')));
  // Escaped backslashes are parked as tabs so that "\\-" is not taken for a quit tag.
  s = text::trimSpaces(s.replace(QLatin1String("\\\\"), QLatin1String("\t")));
  s = text::trimSpaces(s.replace(QLatin1String("\\-"), QLatin1String("\\\\-")));
  s = text::trimSpaces(s.replace(QLatin1String("\\M"), QLatin1String("\\\\M")));
  s = text::trimSpaces(s.replace(QLatin1String("\t"), QLatin1String("\\\\")));
  return escapeTagsStillRead(s);
}

QString DoScriptRequest(const QString& request) {
  State& s = st();
  if (s.refuse) return StatusResponse(kStatusConflict);

  const QString text = crlf() + request + crlf();
  ScriptRequest r;
  r.ClientHWnd = HeaderNumber(GetHeaderValue(text, QStringLiteral("HWnd:")));
  if (quietLockHolds(r.ClientHWnd)) return StatusResponse(kStatusRefuse);

  r.Script = GetHeaderValue(text, QStringLiteral("Script:"));
  if (r.ClientHWnd > 0) r.Script = SanitizeScript(r.Script);
  if (r.Script.isEmpty()) return StatusResponse(kStatusOK);
  if (!r.Script.endsWith(QLatin1String("\\e")) || r.Script.endsWith(QLatin1String("\\\\e"))) r.Script += QLatin1String("\\e");

  r.Sender = GetHeaderValue(text, QStringLiteral("Sender:"));
  // A record that will find no room is refused before the rest of it is built.
  ScriptQueue& queue = scriptQueue();
  if (!timeCriticalSender(r.Sender) && queue.RingFull()) return StatusResponse(kStatusConflict);
  const QString marker = GetHeaderValue(text, QStringLiteral("Marker:"));
  r.Marker = marker.isEmpty() ? r.Sender : QStringLiteral(u"◆-") + marker;
  r.RecvTime = receiveTime();
  r.ScriptBytes = platform::cp932Width(r.Script);
  r.FlashOK = true;

  QString wanted = GetHeaderValue(text, QStringLiteral("AsGhost:"));
  if (wanted.isEmpty()) wanted = GetHeaderValue(text, QStringLiteral("X-Bottle-IfGhost:"));
  if (wanted.isEmpty()) wanted = GetHeaderValue(text, QStringLiteral("IfGhost:"));
  r.Target = wanted.contains(QLatin1Char(',')) ? wanted : mdlGhostRegistry::GhostIdForName(wanted);

  bool timeCritical = false;
  applySenderActions(r, timeCritical);
  if (r.Target == QLatin1String("*")) r.Target = QStringLiteral("*,*");

  r.GhostNo = static_cast<int16_t>(mdlGhostRegistry::FindGhostById(r.Target));
  if (r.GhostNo == 0) {
    r.GhostMissing = !wanted.isEmpty();
    const QString mainGhost = mdlSettings::MainGhost();
    if (!mainGhost.isEmpty()) r.GhostNo = static_cast<int16_t>(mdlGhostRegistry::FindGhostById(mainGhost));
  }

  if (!queue.StoreScriptRequest(r, timeCritical)) return StatusResponse(kStatusConflict);
  return StatusResponse(kStatusOK);
}

QString LocalScriptRequest(const QString& script, const QString& sender, const QString& ifghost) {
  const QString body = SanitizeScript(text::trimSpaces(QString(script).replace(crlf(), QLatin1String("\\n"))));
  if (body.isEmpty()) return QString();
  return SstpRequest(QStringLiteral("SEND"))
      .add(QStringLiteral("Sender"), text::trimSpaces(withoutLineBreaks(sender)))
      .add(QStringLiteral("IfGhost"), text::trimSpaces(withoutLineBreaks(ifghost)))
      .add(QStringLiteral("Script"), body)
      .text();
}

void SendLocalScript(const QString& script, const QString& sender, const QString& ifghost) {
  const QString request = LocalScriptRequest(script, sender, ifghost);
  if (!request.isEmpty()) DoScriptRequest(request);
}

void SetRefuseSstp(bool on) { st().refuse = on; }

void LoadSenderActions(const QString& text) {
  std::vector<SenderAction> table;
  for (const QString& piece : text.split(QStringLiteral("||"))) {
    const qsizetype n = piece.size();
    if (n <= 6) continue;
    if (piece[n - 6] == QLatin1Char(':')) {
      table.push_back({text::trimSpaces(QStringView(piece).left(n - 6)), piece.right(5) + QStringLiteral("000")});
    } else if (n >= 9 && piece[n - 9] == QLatin1Char(':')) {
      table.push_back({text::trimSpaces(QStringView(piece).left(n - 9)), piece.right(8)});
    }
  }
  st().senderActions = std::move(table);
}

bool SendClientMessage(int32_t hwnd, const QString& args) {
  const QStringList pieces = args.split(QLatin1Char(','));
  if (pieces.size() < 3) return false;
  const auto msg = text::toInt32(text::leadingNumber(pieces[0]));
  const auto wParam = text::toInt32(text::leadingNumber(pieces[1]));
  const auto lParam = text::toInt32(text::leadingNumber(pieces[2]));
  if (!msg || !wParam || !lParam) return false;
  if (*msg == 0 || hwnd == 0 || pieces[1].isEmpty() || pieces[2].isEmpty()) return false;
  // A window that is gone (or never answers) is a failure the script shows.
  return platform::sendWindowMessage(hwnd, platform::plainMessage(*msg, *wParam, *lParam)).has_value();
}

QString VersionText() {
  return QStringLiteral("Ver. R%1.%2.%3").arg(PELORIN_VERSION_MAJOR).arg(PELORIN_VERSION_MINOR).arg(PELORIN_VERSION_REVISION);
}

QString DoExecuteRequest(const QString& text) {
  State& s = st();
  const int32_t hwnd = HeaderNumber(GetHeaderValue(text, QStringLiteral("HWnd:")));
  const QString command = GetHeaderValue(text, QStringLiteral("Command:"));
  const QString ok = StatusResponse(kStatusOK);

  if (command == QLatin1String("GetName")) return ok + QString::fromUtf16(kOwnName) + crlf();
  if (command == QLatin1String("GetNames")) {
    QString out = ok + QString::fromUtf16(kOwnName) + crlf();
    for (int i = 1; i <= mdlGhost::GhostCount(); ++i) {
      const mdlGhost::GhostRecord g = mdlGhost::GetGhost(i);
      if (g.Enabled) out += g.SakuraName + crlf();
    }
    return out;
  }
  if (command == QLatin1String("Quiet")) {
    if (s.quietSince != 0 && s.quietHolder != hwnd) return StatusResponse(kStatusConflict);
    // 0 means "no lock": a lock taken at tick 0 is dated a millisecond earlier.
    const uint32_t now = platform::clock().tickMs();
    s.quietSince = now != 0 ? now : UINT32_MAX;
    s.quietHolder = hwnd;
    return ok;
  }
  if (command == QLatin1String("Restore")) {
    s.quietSince = 0;
    s.quietHolder = 0;
    return ok;
  }
  if (command == QLatin1String("GetQueue")) {
    const ScriptQueue& queue = scriptQueue();
    return ok + QString::number(queue.GetQueueCount()) + crlf() + QString::number(queue.GetQueueBytes()) + crlf();
  }
  if (command == QLatin1String("GetVersion")) return ok + QStringLiteral("PELORIN ") + VersionText() + crlf();
  if (command == QLatin1String("GetServerStatus")) return GetServerStatus() + crlf();
  return StatusResponse(kStatusNotImplemented);
}

bool RefuseSstp() { return st().refuse; }
uint32_t QuietSince() { return st().quietSince; }
int32_t QuietHolder() { return st().quietHolder; }
std::vector<SenderAction> SenderActionTable() { return st().senderActions; }
int SenderActionCount() { return static_cast<int>(st().senderActions.size()); }

void ResetSstpState() {
  ResetSstpWindow();
  scriptQueue().Reset();
  st() = State{};
}

}  // namespace mdlSSTP
