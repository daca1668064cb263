/*
 * Implements the relay's socket-free helpers. They split raw header lines, collect a request until
 * its empty line, pick out the fields to relay and rebuild them as a SEND. They also make the
 * listener captions, port checks, target list, labels and log texts. Request bytes are only sliced
 * and compared, never decoded, so the script keeps the client's charset.
 */
#include "mdl_relay.h"

#include "shared/sstp_text.h"
#include "shared/text.h"

#include <algorithm>

namespace mdlRelay {
namespace {

// Strips only ASCII spaces, not tabs or CR. "  a b " becomes "a b", and a line of spaces alone
// becomes empty.
QByteArray trimmedSpaces(QByteArrayView b) {
  qsizetype from = 0, to = b.size();
  while (from < to && b[from] == ' ') ++from;
  while (to > from && b[to - 1] == ' ') --to;
  return b.sliced(from, to - from).toByteArray();
}

QString tagged(int index) { return QStringLiteral("[#") + QString::number(index) + QStringLiteral("]:"); }

QString withPeer(int index, const char16_t* what, const QString& peer) {
  return tagged(index) + QString::fromUtf16(what) + QLatin1Char('[') + peer + QLatin1Char(']');
}

}  // namespace

// "Script: hi" gives key "Script" and value "hi". "Script:hi" has no ": ", so found stays false
// and the whole text lands in the value.
HeaderLine SplitHeaderLine(QByteArrayView line) {
  HeaderLine h;
  const qsizetype at = line.indexOf(QByteArrayView(": "));
  if (at < 0) {
    h.value = trimmedSpaces(line);
    return h;
  }
  h.found = true;
  h.key = trimmedSpaces(line.first(at));
  h.value = trimmedSpaces(line.sliced(at + 2));
  return h;
}

bool RequestComplete(QByteArrayView received) { return received.indexOf(QByteArrayView("\r\n\r\n")) >= 0; }

Collected CollectRequest(QByteArray& buffer, QByteArrayView data) {
  buffer += data;
  // The size is checked before the empty line is looked for. A buffer over kRequestByteLimit is
  // therefore TooLong even when it already holds a complete request.
  if (buffer.size() > kRequestByteLimit) return Collected::TooLong;
  return RequestComplete(buffer) ? Collected::Complete : Collected::Waiting;
}

// Walks the bytes line by line at each CR LF. A last piece without CR LF is still read, and
// stepping past the end stops the loop. Keys compare with case, so "script: x" is not taken.
RelayFields ReadRelayFields(QByteArrayView received) {
  RelayFields f;
  qsizetype from = 0;
  while (from < received.size()) {
    qsizetype end = received.indexOf(QByteArrayView("\r\n"), from);
    if (end < 0) end = received.size();
    const QByteArrayView line = received.sliced(from, end - from);
    from = end + 2;
    if (line.isEmpty()) continue;
    const HeaderLine h = SplitHeaderLine(line);
    if (!h.found) continue;
    if (h.key == "IfGhost") {
      f.ifGhost = h.value;
    } else if (h.key == "Sender") {
      f.sender = "[-" + h.value + "-]";
    } else if (h.key == "Script") {
      f.script = h.value;
      // Set even for an empty value. "Script: " is relayed as an empty script, while a request
      // with no Script line is not relayed at all.
      f.hasScript = true;
    } else if (h.key == "Charset") {
      f.charset = h.value;
    }
  }
  return f;
}

QByteArray BuildRelayRequest(const RelayFields& fields, int32_t ownHwnd) {
  using mdlSSTP::SstpRequest;
  // The values stay the client's bytes in the client's charset, unread.
  SstpRequest r(QStringLiteral("SEND"));
  // Sender and IfGhost are left out when empty. Script, HWnd and Charset are always written,
  // Charset even when it is empty.
  if (!fields.sender.isEmpty()) r.add(QStringLiteral("Sender"), SstpRequest::rawText(fields.sender));
  if (!fields.ifGhost.isEmpty()) r.add(QStringLiteral("IfGhost"), SstpRequest::rawText(fields.ifGhost));
  r.add(QStringLiteral("Script"), SstpRequest::rawText(fields.script));
  r.add(QStringLiteral("HWnd"), QString::number(ownHwnd));
  r.add(QStringLiteral("Charset"), SstpRequest::rawText(fields.charset));
  return r.endWithEmptyLine().rawBytes();
}

QString ListenerCaption(int index, int32_t port, bool listening) {
  return QStringLiteral("[#") + QString::number(index) + QStringLiteral("]-[Port:") + QString::number(port) +
         (listening ? QStringLiteral("]-[○]") : QStringLiteral("]-[×]"));
}

PortEntry ReadPortEntry(const std::optional<QString>& answer) {
  PortEntry e;
  if (!answer || text::trimSpaces(*answer).trimmed().isEmpty()) return e;
  const std::optional<int32_t> n = text::toInt32(text::leadingNumber(*answer));
  // Accepted ports run from 1024 to 65535. "80" is TooLow and "70000" is TooHigh. Port 0, which
  // --ports takes, is refused here as TooLow.
  if (!n) {
    e.kind = PortEntry::NotANumber;
  } else if (*n < 1024) {
    e.kind = PortEntry::TooLow;
  } else if (*n > 65535) {
    e.kind = PortEntry::TooHigh;
  } else {
    e.kind = PortEntry::Accepted;
    e.port = *n;
  }
  return e;
}

std::vector<RelayTarget> BuildRelayTargets(const std::vector<FMOEntry>& entries) {
  std::vector<RelayTarget> targets;
  for (const FMOEntry& e : entries) {
    // Targets are matched by window handle. Entries A, A, B give A with count 2 and B with count
    // 1. A fifth window is dropped, but further ghosts of a window already listed still raise its
    // count.
    auto listed = std::find_if(targets.begin(), targets.end(), [&](const RelayTarget& t) { return t.HWnd == e.HWnd; });
    if (listed != targets.end()) {
      ++listed->WindowGhostCount;
    } else if (targets.size() < static_cast<size_t>(kMaxRelayTargets)) {
      targets.push_back({e.HWnd, e.Name + QLatin1Char(',') + e.KeroName, 1, e.Id});
    }
  }
  return targets;
}

TargetLabels LabelsOf(const RelayTarget* target) {
  if (!target) return {QStringLiteral(" --- "), QStringLiteral("(ゴーストが存在しません)")};
  TargetLabels l;
  // A count of 3 with first ghost X gives "[X] 他2人"; a count of 1 gives X alone.
  l.ghost = target->WindowGhostCount < 2 ? target->FirstGhost
                                          : QLatin1Char('[') + target->FirstGhost + QStringLiteral("] 他") +
                                                QString::number(target->WindowGhostCount - 1) + QStringLiteral("人");
  // Rows later in the table win when several match.
  static const struct {
    const char* idPart;
    const char* name;
  } kPrograms[] = {{"PELORIN", "Pelorin."}, {"EzB", "Ez-Bottler."}, {"ssp", "SSP."}, {"sssb", "SSSB."}};
  l.name = QStringLiteral("[SSTP Server Tool]");
  for (const auto& row : kPrograms)
    if (target->Id.contains(QLatin1String(row.idPart), Qt::CaseSensitive)) l.name = QLatin1String(row.name);
  return l;
}

QString LogLine(const QString& text, bool noTime, const QDateTime& now) {
  if (noTime) return text;
  const QTime t = now.time();
  // At 9:05 the prefix is "9:5 ", since neither field is padded.
  return QString::number(t.hour()) + QLatin1Char(':') + QString::number(t.minute()) + QLatin1Char(' ') + text;
}

bool AppendToLog(QString& log, const QString& line) {
  // A log of 65530 chars plus a line of 10 would reach 65540, so the log restarts as that line. A
  // total of exactly 65535 is still appended.
  if (log.size() + line.size() > kMaxLogChars) {
    log = line;
    return true;
  }
  log += line;
  return false;
}

QString VersionLine(int major, int minor) {
  return QStringLiteral("Ferrund Ver.") + QString::number(major) + QLatin1Char('.') + QString::number(minor);
}
QString StartLine() { return QStringLiteral("[**]:起動."); }
QString RuleLine() { return QString(16, QChar(0xFFE3)); }
QString PortOpenFailedLine(int index) { return tagged(index) + QStringLiteral("ポートオープン失敗."); }
QString BadPortLine(int index) { return QLatin1Char('#') + QString::number(index) + QStringLiteral(":ポート番号不正"); }
QString ReceivedLine(int index, const QString& peer) { return withPeer(index, u"受信", peer); }
QString AnsweredLine(int index, const QString& peer) { return withPeer(index, u"応答", peer); }
QString ErrorLine(int index, int number, const QString& description) {
  return tagged(index) + QStringLiteral("エラー[") + QString::number(number) + QLatin1Char(':') + description + QLatin1Char(']');
}
QString TimedOutLine(int index, const QString& peer) { return withPeer(index, u"時間切れ", peer); }
QString TooLongLine(int index, const QString& peer) { return withPeer(index, u"容量超過", peer); }
QString RelayedLine(int32_t target) { return QStringLiteral("[DS]:送信[") + QString::number(target) + QLatin1Char(']'); }
QString NoTargetLine() { return QStringLiteral("[DS]:送信不能"); }
QString NoScriptLine() { return QStringLiteral("[DS]:スクリプト無し"); }

}  // namespace mdlRelay
