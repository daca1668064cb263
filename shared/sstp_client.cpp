#include "sstp_client.h"

#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "platform/named_mutex.h"
#include "platform/window_endpoint.h"
#include "shared/text.h"

#include <QStringList>

#include <array>

namespace mdlSstpClient {
namespace {

const QString kDefaultFMOName = QStringLiteral("Sakura");
const QString kCrLf = QStringLiteral("\r\n");
constexpr QChar kFieldSeparator = QChar(0x01);
constexpr qsizetype kSizeFieldBytes = 4;

struct State {
  ClientVariant variant = ClientVariant::Ferrund;
  int32_t clientWindow = 0;
  QString fmoName;
  std::array<FMOEntry, kMaxFMOEntries + 1> entries;  // slot 0 is never used
  int16_t count = 0;
  QString summary;
};

State& state() {
  static State s;
  return s;
}

int linesPerRead() { return state().variant == ClientVariant::Vemmick ? 1045 : 1025; }

// The block's text up to its last CR LF, cut at its first NUL. The bytes NUL, CR and LF are
// never part of a two-byte character of code page 932 and always decode as themselves, so the
// text can be cut before it is decoded.
bool copyBlockText(const QString& name, QString& out) {
  out.clear();
  // Only a lock held by someone else for the whole wait stops the read; a mutex that cannot
  // be made at all is no reason to give up on a block that can be opened.
  const platform::NamedMutex lock = platform::NamedMutex::lock(platform::fmoMutexName(name), platform::kMutexWaitMs);
  if (lock.state() == platform::MutexState::Busy) return false;
  const std::optional<QByteArray> block = platform::readFmoBlock(name);
  if (!block) return false;
  QByteArray bytes = block->mid(kSizeFieldBytes, platform::kFmoBlockSize - kSizeFieldBytes);
  const qsizetype lastBreak = bytes.lastIndexOf("\r\n");
  bytes.truncate(lastBreak < 0 ? 0 : lastBreak + 2);
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  out = platform::fromCp932(bytes);
  return true;
}

// The characters after the first `key` in `text` up to the next CR LF; empty when not found.
QString valueAfter(const QString& text, const QString& key) {
  const qsizetype at = text.indexOf(key);
  if (at < 0) return QString();
  const qsizetype from = at + key.size();
  const qsizetype end = text.indexOf(kCrLf, from);
  return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

QString pairOf(const FMOEntry& e) { return e.Name + QLatin1Char(',') + e.KeroName; }

QString handleText(int32_t h) { return QString::number(h); }

QString withCrLf(const QStringList& lines) {
  QString s;
  for (const QString& l : lines) s += l + kCrLf;
  return s;
}

QString closedScript(const QString& script) {
  QString s = text::trimSpaces(script);
  if (!s.endsWith(QLatin1String("\\e"))) s += QLatin1String("\\e");
  return s;
}

QString summaryHead(const QString& requestLine, int32_t target) {
  return requestLine + QString(8, QChar(0x3000)) + QStringLiteral("-> to ") + handleText(target) + kCrLf;
}

}  // namespace

void SetVariant(ClientVariant variant) { state().variant = variant; }
ClientVariant Variant() { return state().variant; }

void SetClientWindow(int32_t hwnd) { state().clientWindow = hwnd; }
int32_t ClientWindow() { return state().clientWindow; }

void SetClientFMOName(const QString& name) { state().fmoName = name; }

bool ReadFMOEntries() {
  State& s = state();
  s.count = 0;
  const QString name = s.fmoName.isEmpty() ? kDefaultFMOName : s.fmoName;
  QString text;
  if (!copyBlockText(name, text)) return false;

  const int maxLines = linesPerRead();
  qsizetype pos = 0;
  for (int lines = 0; lines < maxLines; ++lines) {
    const qsizetype end = text.indexOf(kCrLf, pos);
    if (end < 0) break;
    const QStringView line = QStringView(text).mid(pos, end - pos);
    pos = end + 2;
    if (!line.contains(QLatin1String(".hwnd"), Qt::CaseInsensitive) || s.count >= kMaxFMOEntries) continue;
    const qsizetype sep = line.indexOf(kFieldSeparator);
    const QStringView key = sep < 0 ? line : line.first(sep);
    const QStringView value = sep < 0 ? QStringView() : line.mid(sep + 1);
    FMOEntry& e = s.entries[++s.count];
    e = FMOEntry();
    e.Id = text::trimSpaces(key.first(std::max<qsizetype>(0, key.size() - 5)));
    e.HWnd = text::readInt32(value, 0);
  }
  for (int i = 1; i <= s.count; ++i) {
    FMOEntry& e = s.entries[i];
    e.Name = valueAfter(text, e.Id + QStringLiteral(".name") + kFieldSeparator);
    e.KeroName = valueAfter(text, e.Id + QStringLiteral(".keroname") + kFieldSeparator);
  }
  return s.count >= 1;
}

int16_t GetFMOEntryCount() { return state().count; }

FMOEntry GetFMOEntry(int index) {
  const State& s = state();
  if (index < 1 || index > s.count) return FMOEntry();
  return s.entries[index];
}

bool SendScriptRequest(QString& script, QString ifGhost, const QString& sender, const QString& asGhost) {
  State& s = state();
  if (s.count == 0 || script.isEmpty()) return false;
  int32_t target = s.entries[1].HWnd;
  if (!ifGhost.isEmpty()) {
    bool matched = false;
    for (int i = 1; i <= s.count && !matched; ++i) {
      if (pairOf(s.entries[i]) == ifGhost) {
        target = s.entries[i].HWnd;
        matched = true;
      }
    }
    if (!matched) ifGhost = pairOf(s.entries[1]);
  }
  script = closedScript(script);

  const bool melodane = s.variant == ClientVariant::Melodane;
  QStringList before;  // the lines between the request line and "Script:"
  if (!sender.isEmpty()) before << QStringLiteral("Sender: ") + sender;
  if (!ifGhost.isEmpty()) before << QStringLiteral("IfGhost: ") + ifGhost;
  if (!asGhost.isEmpty()) {
    before << QStringLiteral("AsGhost: ") + asGhost;
    before << QStringLiteral("X-Bottle-IfGhost: ") + text::trimSpaces(asGhost.section(QLatin1Char(','), 0, 0));
  }
  QStringList after{QStringLiteral("HWnd: ") + handleText(s.clientWindow)};
  if (melodane) after << QStringLiteral("Marker: Melodane");
  after << QStringLiteral("Option: notranslate") << QStringLiteral("Charset: Shift_JIS");

  const QString request = QStringLiteral("SEND SSTP/1.4\r\n") + withCrLf(before) + QStringLiteral("Script: ") + script + kCrLf + withCrLf(after);
  const bool sent = SendDirectSstp(target, request);
  if (melodane) {
    s.summary = summaryHead(QStringLiteral("SEND SSTP/1.4 "), target) + withCrLf(before) + QStringLiteral("Script: ") + script.left(30) +
                QStringLiteral(" \u2026") + kCrLf + withCrLf(after);
  }
  return sent;
}

bool SendQuietRequest(const QString& ghost, const QString& sender) {
  State& s = state();
  if (s.count == 0) return false;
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
  QStringList lines;
  if (!sender.isEmpty()) lines << QStringLiteral("Sender: ") + sender;
  lines << QStringLiteral("Command: Quiet") << QStringLiteral("HWnd: ") + handleText(s.clientWindow) << QStringLiteral("Charset: Shift_JIS");
  const bool sent = SendDirectSstp(target, QStringLiteral("EXECUTE SSTP/1.3\r\n") + withCrLf(lines));
  if (s.variant == ClientVariant::Melodane) s.summary = summaryHead(QStringLiteral("EXECUTE SSTP/1.3"), target) + withCrLf(lines);
  return sent;
}

bool SendDirectSstp(int32_t target, const QString& text) {
  if (target == 0) return false;
  QByteArray bytes = platform::toCp932(text);
  if (state().variant == ClientVariant::Vemmick) bytes.append('\0');
  // The target's own answer, if any, arrives as a message of its own; the result says nothing.
  (void)platform::sendCopyData(target, state().clientWindow, kSstpDwData, bytes);
  return true;
}

QString LastRequestSummary() { return state().summary; }

}  // namespace mdlSstpClient
