/*
 * Keeps the last kLogSize script requests the queue accepts in a fixed array and renders them as
 * text for the log window. Install clears the array and connects to the queue's queued signal;
 * each request is appended by AddLogEntry and, while the window is open, announced through the
 * notifier. FormatRecord renders a record as the raw script, or as a transcript that tokenizes the
 * expanded script and wraps it by code page 932 byte widths under speaker labels. The transcript
 * then removes empty label lines. BuildLogText joins positions 1 to kLogSize in the current style
 * and records where the newest non-empty one starts.
 */
#include "log_buf.h"

#include <array>
#include <utility>

#include "pelorin/playback/playback.h"
#include "pelorin/playback/surface.h"
#include "pelorin/state/script_queue.h"
#include "platform/codepage.h"
#include "shared/text.h"
#include "shared/mdl_func.h"

namespace mdlLogBuf {
namespace {

// One instance for the program, reached through st(). Positions up to count are filled, in arrival
// order.
struct State {
  // Index 0 is position 1.
  std::array<mdlSSTP::ScriptRequest, kLogSize> buffer;
  int16_t count = 0;
  int16_t style = kStyleTalk;
  bool windowOpen = false;
  // Kept so that Install can drop its earlier connection before it makes a new one.
  QMetaObject::Connection intake;
};

State& st() {
  static State s;
  return s;
}

const QString kNL = QStringLiteral("\r\n");
const QString kEndMark = QStringLiteral("[\\e]");
const QString kIndent = QStringLiteral(u" 　　　　　");
const QString kUserName = QStringLiteral(u"ユーザーさん");
// Characters that may run two bytes past the line so that a line never starts with them.
const QString kLineEnders = QStringLiteral(u"。、．，！？.,!?・…‥:」』）】｝］)");
constexpr int kLineBytes = 48;
constexpr int kLineBytesWithEnder = 50;

QString repeated(const QString& s, int n) { return s.repeated(n); }

// Right-aligns the received time in 20 characters and keeps the rightmost 20 of a longer one.
// "12:00" gets 15 leading spaces.
QString dateField(const QString& recvTime) { return (QString(20, QLatin1Char(' ')) + recvTime).right(20); }

QString separatorLine(const QString& date) {
  return kNL + repeated(QStringLiteral(u"─"), 21) + date + QStringLiteral(u"─");
}

QString headerBox(const mdlSSTP::ScriptRequest& r, const QString& date, const QString& sakura, const QString& kero) {
  const QString rule = repeated(QStringLiteral(u"─"), 29);
  QString out = kNL + QStringLiteral(u"　　┌") + rule + kNL;
  QString shownDate = date;
  while (shownDate.startsWith(QLatin1Char(' '))) shownDate.remove(0, 1);
  out += QStringLiteral(u"　　│ Date   : ") + shownDate + kNL;
  if (!r.Sender.isEmpty()) out += QStringLiteral(u"　　│ Sender : ") + r.Sender + kNL;
  if (!r.Target.isEmpty()) out += QStringLiteral(u"　　│ Ghost  : ") + sakura + QStringLiteral(" & ") + kero + kNL;
  out += QStringLiteral(u"　　└") + rule;
  return out;
}

QString trimFullWidthSpaces(QString s) {
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(u'　'); };
  while (!s.isEmpty() && blank(s.front())) s.remove(0, 1);
  while (!s.isEmpty() && blank(s.back())) s.chop(1);
  return s;
}

QString sideLabel(const QString& name, const QString& fallback) {
  if (name.isEmpty()) return fallback + QLatin1Char(' ');
  return (trimFullWidthSpaces(text::fullWidth(name)) + QStringLiteral(u"　　　　　")).left(4) + QStringLiteral(u"： ");
}

QString transcript(const mdlSSTP::ScriptRequest& r, const TalkLabels& L) {
  // The appended \e lets the loop below reach an end tag even when the script has none.
  const QString text = mdlPlayback::ExpandScriptVariables(r, kUserName) + QStringLiteral("\\e");
  QString out = kNL + L.sakura;
  bool keroSide = false;
  bool both = false;
  int lineBytes = 0;

  auto write = [&](const QString& c) {
    const int b = platform::cp932Width(c);
    // Wraps once a character would pass 48 bytes. A single line-ending punctuation mark may run to
    // 50 instead. At 47 bytes, "。" (2) gives 49 and stays on the line, while "あ" wraps. Label
    // bytes are not counted.
    if (lineBytes + b > kLineBytes && !(c.size() == 1 && kLineEnders.contains(c) && lineBytes + b <= kLineBytesWithEnder)) {
      out += kNL + L.indent;
      lineBytes = 0;
    }
    out += c;
    lineBytes += b;
  };
  auto breakTo = [&](const QString& label) {
    out += kNL + label;
    lineBytes = 0;
  };

  int32_t pos = 0;
  for (;;) {
    const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(text, pos);
    const QString& tag = t.tag;
    if (tag.isEmpty()) {
      QString c = t.argument;
      // A character outside the basic plane is written whole, never split by a line break.
      if (c.size() == 1 && c[0].isHighSurrogate() && pos < text.size() && text[pos].isLowSurrogate()) c += text[pos++];
      write(c);
    } else if (tag == QLatin1String("\\e")) {
      break;
    } else if (tag == QLatin1String("\\h") || tag == QLatin1String("\\0")) {
      // Switching to the side already speaking starts no new line; only a change of side does.
      if (keroSide) breakTo(L.sakura);
      keroSide = false;
    } else if (tag == QLatin1String("\\u") || tag == QLatin1String("\\1")) {
      if (!keroSide) breakTo(L.kero);
      keroSide = true;
    } else if (tag == QLatin1String("\\n")) {
      breakTo(L.indent);
    } else if (tag == QLatin1String("\\R")) {
      breakTo(L.indent + QStringLiteral(u" [バイオリズムグラフ]") + kNL + L.indent);
    } else if (tag == QLatin1String("\\_s")) {
      // \_s toggles a joint speaker; when it ends, the label goes back to whichever side was last
      // selected.
      both = !both;
      breakTo(both ? L.both : (keroSide ? L.kero : L.sakura));
    } else if (tag == QLatin1String("\\\\")) {
      write(QStringLiteral("\\"));
    } else if (tag == QLatin1String("\\%")) {
      write(QStringLiteral("%"));
    } else if (tag == QLatin1String("\\[")) {
      // Tags not listed here are dropped from the transcript.
      write(QStringLiteral("["));
    }
  }
  out += kNL + kEndMark;

  // Labels and indents that ended up on lines of their own are dropped, so that every
  // speaker line carries text.
  const QString &S = L.sakura, &K = L.kero, &Y = L.both, &I = L.indent, &E = kEndMark;
  const std::pair<QString, QString> steps[] = {
      {kNL + I + kNL, kNL},         {kNL + S + kNL + I, kNL + S}, {kNL + K + kNL + I, kNL + K},
      {kNL + Y + kNL + I, kNL + Y}, {kNL + S + kNL + S, kNL + S}, {kNL + S + kNL + K, kNL + K},
      {kNL + S + kNL + Y, kNL + Y}, {kNL + K + kNL + S, kNL + S}, {kNL + K + kNL + K, kNL + K},
      {kNL + K + kNL + Y, kNL + Y}, {kNL + Y + kNL + S, kNL + S}, {kNL + Y + kNL + K, kNL + K},
      {kNL + Y + kNL + Y, kNL + Y}, {kNL + S + kNL + E, kNL + E}, {kNL + K + kNL + E, kNL + E},
      {kNL + Y + kNL + E, kNL + E}, {kNL + I + kNL, kNL},         {kNL + kNL, kNL},
      {kNL + kNL, kNL},             {kNL + E, kNL},
  };
  // The pairs are applied in order, each replacing every occurrence. The CR LF pair is collapsed
  // twice to catch runs left by the first pass, and the last step removes the end mark with the
  // break before it.
  for (const auto& [find, by] : steps) out.replace(find, by);
  return out;
}

}  // namespace

void ClearLog() {
  State& s = st();
  for (mdlSSTP::ScriptRequest& r : s.buffer) r = mdlSSTP::ScriptRequest{};
  s.count = 0;
}

void AddLogEntry(const mdlSSTP::ScriptRequest& record) {
  State& s = st();
  if (s.count < kLogSize) {
    s.buffer[s.count++] = record;
    return;
  }
  // At capacity the oldest position is overwritten by shifting. After 50 records the 51st lands at
  // the last position, the first is gone, and count stays 50.
  for (int i = 1; i < kLogSize; ++i) s.buffer[i - 1] = std::move(s.buffer[i]);
  s.buffer[kLogSize - 1] = record;
}

bool ReplayLogEntry(int n) {
  const std::optional<mdlSSTP::ScriptRequest> r = OlderLogEntry(n);
  if (!r) return false;
  mdlSSTP::scriptQueue().PushReplay(*r);
  return true;
}

int16_t LogCount() { return st().count; }

mdlSSTP::ScriptRequest LogEntry(int i) {
  if (i < 1 || i > kLogSize) return {};
  return st().buffer[i - 1];
}

std::optional<mdlSSTP::ScriptRequest> OlderLogEntry(int n) {
  // A negative n would count past the newest record into positions never written.
  if (n < 0 || st().count - n <= 0) return std::nullopt;
  return st().buffer[st().count - n - 1];
}

// The double modulo keeps negatives in range: −1 becomes 2 and 4 becomes 1.
void SetLogStyle(int x) { st().style = static_cast<int16_t>(((x % 3) + 3) % 3); }
int16_t LogStyle() { return st().style; }

TalkLabels LabelsFor(const QString& sakuraName, const QString& keroName) {
  TalkLabels L;
  L.sakura = sideLabel(sakuraName, QStringLiteral(u"さくら　："));
  L.kero = sideLabel(keroName, QStringLiteral(u"うにゅう："));
  // The joint label takes the first character of each side's label.
  L.both = QLatin1Char(' ') + L.sakura.left(1) + QStringLiteral(u" ＆ ") + L.kero.left(1) + QStringLiteral(u"：");
  L.indent = kIndent;
  return L;
}

QString FormatRecord(const mdlSSTP::ScriptRequest& r, int style) {
  // Empty scripts mark unused positions, so BuildLogText skips them.
  if (r.Script.isEmpty()) return {};
  // The first and second parts of the target's ghost id serve as the two speakers' names.
  const QString sakura = mdlSurface::GhostIdPart(r.Target, 0);
  const QString kero = mdlSurface::GhostIdPart(r.Target, 1);
  const QString date = dateField(r.RecvTime);
  if (style == kStyleScript) return separatorLine(date) + kNL + kNL + r.Script + kNL;
  const QString header = style == kStyleTalkWithHeader ? headerBox(r, date, sakura, kero) : separatorLine(date);
  return header + transcript(r, LabelsFor(sakura, kero));
}

QString FormatLogEntry(int i) {
  if (i < 1 || i > kLogSize) return {};
  return FormatRecord(st().buffer[i - 1], st().style);
}

LogText BuildLogText() {
  LogText t;
  for (int i = 1; i <= kLogSize; ++i) {
    const QString entry = FormatLogEntry(i);
    if (entry.isEmpty()) continue;
    // An offset in the QString, so each CR LF counts as two characters; the window converts it
    // with boxPosition.
    t.NewestStart = static_cast<int>(t.text.size());
    t.text += entry;
  }
  return t;
}

bool LogWindowOpen() { return st().windowOpen; }
void SetLogWindowOpen(bool open) { st().windowOpen = open; }

LogNotifier& notifier() {
  static LogNotifier n;
  return n;
}

void Install() {
  ClearLog();
  State& s = st();
  // Calling Install again therefore does not add each request twice.
  QObject::disconnect(s.intake);
  s.intake = QObject::connect(&mdlSSTP::scriptQueue(), &mdlSSTP::ScriptQueue::queued, &notifier(), [](const mdlSSTP::ScriptRequest& r) {
    AddLogEntry(r);
    // The notifier is also the connection's context, so the lambda runs in its thread and lives as
    // long as it does.
    if (st().windowOpen) Q_EMIT notifier().refreshDue();
  });
}

}  // namespace mdlLogBuf
