/*
 * Keeps one shared client state through which a Direct SSTP exchange runs. SetClientOptions,
 * SetClientWindow and SetClientFMOName set what the requests carry. ReadFMOEntries fills the entry
 * list from the FMO block, and the senders pick their target from it. SendScriptRequest and
 * SendQuietRequest return false until a read has found at least one entry. Both build an
 * SstpRequest and hand its text to SendDirectSstp, which encodes it and posts it as copy data from
 * the client window.
 */
#include "sstp_client.h"

#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/named_mutex.h"
#include "platform/runtime_folder.h"
#include "platform/window_endpoint.h"
#include "shared/fmo_text.h"
#include "shared/text.h"

#include <array>

namespace mdlSstpClient {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Every function here works on the one instance that state() returns; entries are stored from slot
// 1 to count, matching GetFMOEntry's numbering.
struct State {
  ClientOptions options;
  int32_t clientWindow = 0;
  QString fmoName;
  std::array<FMOEntry, kMaxFMOEntries + 1> entries;  // slot 0 is never used
  int16_t count = 0;
  QString summary;
  FMORead lastRead = FMORead::NoBlock;
  QString lastReadError;
};

State& state() {
  static State s;
  return s;
}

// Only a lock held by someone else for the whole wait stops the read; a mutex that cannot be
// made at all is no reason to give up on a block that can be opened.
FMORead copyBlockText(const QString& name, QString& out) {
  // Both outputs are cleared first, so a failing read leaves no text or error from an earlier one.
  out.clear();
  state().lastReadError.clear();
  const platform::RuntimeFolder folder = platform::openRuntimeFolder();
  if (!folder.ok()) {
    state().lastReadError = folder.error;
    return FMORead::Unusable;
  }
  const platform::NamedMutex lock = platform::NamedMutex::lock(platform::fmoMutexName(name), platform::kMutexWaitMs);
  if (lock.state() == platform::MutexState::Busy) return FMORead::Busy;
  // A block that cannot be read comes back as no value and is reported as NoBlock, not as an
  // error.
  const std::optional<QByteArray> block = platform::readFmoBlock(name, fmoText::isEmptyBlock);
  if (!block) return FMORead::NoBlock;
  out = fmoText::decode(*block);
  return FMORead::Found;
}

QString pairOf(const FMOEntry& e) { return e.Name + QLatin1Char(',') + e.KeroName; }

QString handleText(int32_t h) { return QString::number(h); }

QString closedScript(const QString& script) {
  QString s = text::trimSpaces(script);
  if (!s.endsWith(QLatin1String("\\e"))) s += QLatin1String("\\e");
  return s;
}

// A readable rendering of a request: its head line names the target, and `shownScript` (when
// not empty) stands for the value of "Script:".
QString summaryOf(const mdlSSTP::SstpRequest& request, const QString& head, int32_t target, const QString& shownScript) {
  // The head line is the request line, eight ideographic spaces, then "-> to" and the target
  // handle.
  QString s = head + QString(8, QChar(0x3000)) + QStringLiteral("-> to ") + handleText(target) + kCrLf;
  for (const mdlSSTP::SstpRequest::Header& h : request.headers()) {
    const bool script = !shownScript.isEmpty() && h.name == QLatin1String("Script");
    s += h.name + QStringLiteral(": ") + (script ? shownScript : h.value) + kCrLf;
  }
  return s;
}

}  // namespace

void SetClientOptions(const ClientOptions& options) { state().options = options; }
ClientOptions GetClientOptions() { return state().options; }

void SetClientWindow(int32_t hwnd) { state().clientWindow = hwnd; }
int32_t ClientWindow() { return state().clientWindow; }

void SetClientFMOName(const QString& name) { state().fmoName = name; }

bool ReadFMOEntries() {
  State& s = state();
  // The count is reset before anything can fail, so after a failed read the list is empty, as the
  // header promises.
  s.count = 0;
  const QString name = s.fmoName.isEmpty() ? QString::fromUtf16(fmoText::kDefaultFMOName) : s.fmoName;
  QString text;
  s.lastRead = copyBlockText(name, text);
  if (s.lastRead != FMORead::Found) return false;

  const std::vector<FMOEntry> found = fmoText::readEntries(text, s.options.fmoLinesRead, kMaxFMOEntries, Qt::CaseSensitive);
  // Pre-increment puts the first entry in slot 1; readEntries returns at most kMaxFMOEntries,
  // which the array's extra slot 0 leaves room for.
  for (const FMOEntry& e : found) s.entries[++s.count] = e;
  // A block that is readable but yields no entries is told apart from a missing block.
  if (s.count == 0) s.lastRead = FMORead::NoEntries;
  return s.count >= 1;
}

FMORead LastFMORead() { return state().lastRead; }
QString LastFMOReadError() { return state().lastReadError; }

int16_t GetFMOEntryCount() { return state().count; }

FMOEntry GetFMOEntry(int index) {
  const State& s = state();
  if (index < 1 || index > s.count) return FMOEntry();
  return s.entries[index];
}

bool SendScriptRequest(QString& script, QString ifGhost, const QString& sender, const QString& asGhost) {
  State& s = state();
  if (s.count == 0 || script.isEmpty()) return false;
  // Entry 1 is the target unless a later match replaces it.
  int32_t target = s.entries[1].HWnd;
  if (!ifGhost.isEmpty()) {
    bool matched = false;
    for (int i = 1; i <= s.count && !matched; ++i) {
      if (pairOf(s.entries[i]) == ifGhost) {
        target = s.entries[i].HWnd;
        matched = true;
      }
    }
    // With no match the IfGhost header is rewritten to entry 1's pair, so it names the ghost the
    // request actually goes to; asking for "A,B" with only "C,D" listed sends to entry 1 with
    // IfGhost "C,D".
    if (!matched) ifGhost = pairOf(s.entries[1]);
  }
  // The caller's string itself is trimmed and closed, because `script` is a reference.
  script = closedScript(script);

  mdlSSTP::SstpRequest request(QStringLiteral("SEND"));
  if (!sender.isEmpty()) request.add(QStringLiteral("Sender"), sender);
  if (!ifGhost.isEmpty()) request.add(QStringLiteral("IfGhost"), ifGhost);
  if (!asGhost.isEmpty()) {
    request.add(QStringLiteral("AsGhost"), asGhost);
    // Only the first comma field of asGhost, trimmed, goes here: "Name , Kero" gives "Name".
    request.add(QStringLiteral("X-Bottle-IfGhost"), text::trimSpaces(asGhost.section(QLatin1Char(','), 0, 0)));
  }
  request.add(QStringLiteral("Script"), script);
  request.add(QStringLiteral("HWnd"), handleText(s.clientWindow));
  if (!s.options.marker.isEmpty()) request.add(QStringLiteral("Marker"), s.options.marker);
  request.add(QStringLiteral("Option"), QStringLiteral("notranslate"));
  request.add(QStringLiteral("Charset"), mdlSSTP::CharsetName(mdlSSTP::Charset::ShiftJis));

  // `sent` is false only when the chosen entry's handle is 0.
  const bool sent = SendDirectSstp(target, request.text());
  // The summary shows the script's beginning only.
  if (s.options.keepSummary) s.summary = summaryOf(request, request.requestLine() + QLatin1Char(' '), target, script.left(30) + QStringLiteral(" \u2026"));
  return sent;
}

bool SendQuietRequest(const QString& ghost, const QString& sender) {
  State& s = state();
  if (s.count == 0) return false;
  // A value with a comma is compared with each entry's "name,keroname" pair, otherwise with the
  // sakura name alone; the first match wins, and no match keeps entry 1.
  const bool pair = ghost.contains(QLatin1Char(','));
  int chosen = 1;
  if (!ghost.isEmpty()) {
    for (int i = 1; i <= s.count; ++i) {
      if ((pair ? pairOf(s.entries[i]) : s.entries[i].Name) == ghost) {
        chosen = i;
        break;
      }
    }
  }
  const int32_t target = s.entries[chosen].HWnd;
  // EXECUTE requests are written as SSTP/1.3 rather than the default version.
  mdlSSTP::SstpRequest request(QStringLiteral("EXECUTE"), QStringLiteral("SSTP/1.3"));
  if (!sender.isEmpty()) request.add(QStringLiteral("Sender"), sender);
  request.add(QStringLiteral("Command"), QStringLiteral("Quiet"));
  request.add(QStringLiteral("HWnd"), handleText(s.clientWindow));
  request.add(QStringLiteral("Charset"), mdlSSTP::CharsetName(mdlSSTP::Charset::ShiftJis));
  const bool sent = SendDirectSstp(target, request.text());
  if (s.options.keepSummary) s.summary = summaryOf(request, request.requestLine(), target, QString());
  return sent;
}

bool SendDirectSstp(int32_t target, const QString& text) {
  // A zero target is the only case refused; nothing else about the target is checked.
  if (target == 0) return false;
  QByteArray bytes = platform::toCp932(text);
  // The NUL is appended after encoding, so it is a byte of the delivery and not a character of the
  // text.
  if (state().options.closingNul) bytes.append('\0');
  // The target's own answer, if any, arrives as a message of its own; the result says nothing.
  (void)platform::sendCopyData(target, state().clientWindow, kSstpDwData, bytes);
  return true;
}

QString LastRequestSummary() { return state().summary; }

}  // namespace mdlSstpClient
