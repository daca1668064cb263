/*
 * Computes, without any drawing, what the player window needs. It converts time-bar units and
 * milliseconds into positions and texts, and builds the click recorder's tags. It reads and writes
 * the playlist file and picks the next entry. It also wraps the platform media-command layer into
 * results that carry a code and a text. `MediaStatus` and `MediaNumber` are layered on
 * `SendMediaCommand`, and the command builders address the device by the fixed alias
 * `kMediaAlias`.
 */
#include "melodane/mdl_player.h"

#include "platform/media_command.h"
#include "platform/suite_folder.h"
#include "shared/items.h"
#include "shared/text.h"
#include "shared/textfile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace mdlPlayer {

int32_t BarPosition(int units, int32_t length) {
  // Units are clamped to 0..300 first; e.g. 150 units of a 200001 ms song gives 100000.5, which
  // rounds to 100000.
  const double at = text::roundHalfEven(double(std::clamp(units, 0, kBarUnits)) * length / kBarUnits);
  return static_cast<int32_t>(std::clamp(at, double(INT32_MIN), double(INT32_MAX)));
}

QString TimeText(int64_t ms) {
  // Negative times show as 0:00; 3723000 ms gives s = 3723, shown as "1:02:03", and ten hours
  // wraps to "0".
  const int64_t s = std::max<int64_t>(0, ms) / 1000;
  const auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  if (s < 3600) return QString::number(s / 60) + u':' + two(s % 60);
  return QString::number((s / 3600) % 10) + u':' + two((s / 60) % 60) + u':' + two(s % 60);
}

QString MarkTag(int32_t position) {
  // Subtracts 50 and truncates to 100 ms: 65432 becomes 65300, giving "[01:05:30]\_q"; any
  // position below 150 gives "[00:00:00]", and minutes never wrap.
  const int32_t d = (position - 50) / 100 * 100;
  const auto two = [](int32_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return u'[' + two(d / 60000) + u':' + two((d / 1000) % 60) + u':' + two((d / 10) % 100) + QStringLiteral("]\\_q");
}

QString WaitTag(int32_t position, int32_t lastMark) {
  // Rounds the gap down after subtracting 5: position 12345 after mark 10000 gives "\_w[2340]".
  const int32_t w = (position - lastMark - 5) / 10 * 10;
  return QStringLiteral("\\_w[") + QString::number(w) + u']';
}

QString PlaylistPath() {
  QString folder = platform::suiteFolder();
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder + QStringLiteral("list.txt");
}

QStringList ReadPlaylist(const QString& path) {
  QStringList out;
  const std::optional<QString> content = text::readTextFile(path);
  // A missing or unreadable file gives an empty playlist; blank fields and paths that are not
  // existing files are dropped silently.
  if (!content) return out;
  text::ItemReader items(*content);
  while (const std::optional<QString> item = items.next()) {
    const QString p = text::trimBlanks(*item);
    if (!p.isEmpty() && QFileInfo(p).isFile()) out << p;
  }
  return out;
}

bool WritePlaylist(const QString& path, const QStringList& entries) {
  QStringList lines;
  for (const QString& e : entries) {
    // Quoted, a comma stays inside its path when the list is read again.
    const bool quote = e.contains(u',') || e.startsWith(u'"');
    lines << (quote ? u'"' + e + u'"' : e);
  }
  return text::writeTextLines(path, lines);
}

int NextEntry(int selected, int count, bool random, int previousEntry, const std::function<double()>& uniform) {
  if (count <= 0) return -1;
  // Sequential order wraps from the last entry to 0, and a `selected` of -1 also gives 0.
  if (!random) return (selected + 1) % count;
  int r = 0;
  for (int draw = 0; draw < 3; ++draw) {
    // The clamp keeps a draw of exactly 1.0 in range; `r` is 0-based while `previousEntry` is
    // 1-based, hence `r + 1`. After three repeats the last draw is kept anyway.
    r = std::clamp(static_cast<int>(std::floor(count * uniform())), 0, count - 1);
    if (r + 1 != previousEntry) break;
  }
  return r;
}

QString ChangeSurface5to25(QString script) { return script.replace(QStringLiteral("\\s[5]"), QStringLiteral("\\s[25]")); }

MediaResult SendMediaCommand(const QString& command) {
  // An empty command returns -1 with a fixed message and never reaches the platform layer.
  if (command.isEmpty()) return {-1, QStringLiteral("コマンド文字列が指定されていません")};
  QString answer;
  const int code = platform::mediaCommand(command, &answer);
  if (code == 0) {
    answer = answer.left(511);
    // The answer is capped at 511 characters and cut at its first NUL.
    const qsizetype nul = answer.indexOf(QChar(0));
    return {0, nul < 0 ? answer : answer.left(nul)};
  }
  const QString error = platform::mediaErrorText(code).left(255);
  // Error text is capped at 255 characters, with a fixed fallback when the platform gives none.
  return {code, error.isEmpty() ? QStringLiteral("Error (文字列が取れません)") : error};
}

QString MediaStatus(const QString& command) {
  const MediaResult r = SendMediaCommand(command);
  return r.code == 0 ? r.text : QStringLiteral("Error:") + QString::number(r.code);
}

int32_t MediaNumber(const QString& command) {
  const QString answer = MediaStatus(command);
  qsizetype i = 0;
  while (i < answer.size() && answer[i].isDigit()) ++i;
  bool ok = false;
  const qint64 v = answer.left(i).toLongLong(&ok);
  return ok ? static_cast<int32_t>(std::min<qint64>(v, INT32_MAX)) : 0;
}

// The path is quoted so that spaces in it stay within one argument.
QString OpenCommand(const QString& path) { return QStringLiteral("open \"") + path + QStringLiteral("\" alias ") + kMediaAlias; }
QString AliasCommand(const QString& verb) { return verb + u' ' + kMediaAlias; }
QString SeekCommand(int32_t position) { return QStringLiteral("seek ") + kMediaAlias + QStringLiteral(" to ") + QString::number(position); }

}  // namespace mdlPlayer
