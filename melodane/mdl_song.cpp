/*
 * Holds the current song's lyrics in one shared State: a table of timed scripts whose entry 1 is a
 * fixed reset script and whose later entries come from a lyrics file. FindLyricsFile chooses the
 * file. LoadLyrics clears the table, reads "[time]text" lines and "@KEY=value" settings, then
 * applies the time ratio, the offset, the ghost names and the script template. During playback
 * NextDueLine walks the table one entry per call and QuietDue counts 15-second windows; calling
 * NextDueLine(0) rewinds both. ToDisplayText and LyricsWindowText turn scripts into readable rows.
 */
#include "melodane/mdl_song.h"

#include "platform/codepage.h"
#include "shared/datapath.h"
#include "shared/items.h"
#include "shared/text.h"
#include "shared/textfile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace mdlSong {
namespace {

struct State {
  std::vector<LyricLine> lines;  // index 0 unused
  // Index of the last entry NextDueLine handed out; 0 before the first.
  int position = 0;
  QString title, artist, ifGhost, path;
  bool hasIfGhost = false;
  bool loaded = false;
  // Largest line time after scaling and offset; stays 1 when the file has no timed lines.
  int32_t latest = 1;
  // Number of the last 15-second window QuietDue reported; 0 after a rewind.
  int32_t quietWindow = 0;
  int tooLong = 0;
};
State& st() {
  static State s;
  return s;
}

// NaN gives 0, and results beyond the 32-bit range stop at its ends instead of overflowing the
// cast.
int32_t nearest(double v) {
  if (std::isnan(v)) return 0;
  const double r = text::roundHalfEven(v);
  if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

bool exists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The time of a tag's inside ("01:23.45"); nothing without a colon.
std::optional<double> tagTime(QStringView tag) {
  // Colons past the second all feed the third part.
  std::array<QString, 3> parts;
  int colons = 0;
  for (QChar c : tag) {
    if (c == u':') {
      ++colons;
      continue;
    }
    parts[std::min(colons, 2)] += c;
  }
  if (colons == 0) return std::nullopt;
  const double minutes = text::leadingNumber(parts[0]);
  const double seconds = text::leadingNumber(parts[1]);
  // Minutes are rounded to whole seconds first. "01:23.45" has one colon: (60 + 23.45) × 1000 =
  // 83450 ms. With two colons the third part counts hundredths: "01:23:45" gives 8300 hundredths
  // plus 45, times 10, so 83450 ms.
  const double m = nearest(minutes * 60);
  if (colons == 1) return static_cast<double>(nearest((m + seconds) * 1000));
  const double s = nearest((m + seconds) * 100);
  return static_cast<double>(nearest((s + text::leadingNumber(parts[2])) * 10));
}

}  // namespace

QString FindLyricsFile(const QString& songPath, const std::array<QString, 3>& folders) {
  if (!exists(songPath)) return {};
  QString name = text::fileNameOf(songPath);
  const QString folder = text::folderOf(songPath);
  // A 3- or 4-letter extension is cut only from names of six or more units: "song.mp3" becomes
  // "song" and "track.flac" becomes "track", but "a.mp3" is kept whole.
  if (name.size() >= 6) {
    if (name[name.size() - 4] == u'.')
      name.chop(4);
    else if (name[name.size() - 5] == u'.')
      name.chop(5);
  }
  // Each slot is tried in order, .txt before .lrc, and the first existing file wins. An empty slot
  // means the song's folder, so three empty slots check that folder three times.
  for (const QString& slot : folders) {
    const QString base = (slot.isEmpty() ? folder : slot) + name;
    for (const char* ext : {".txt", ".lrc"})
      if (exists(base + QLatin1String(ext))) return base + QLatin1String(ext);
  }
  return folder + name + QStringLiteral(".txt");
}

void ClearLyrics() {
  State& s = st();
  s = State();
  // Entry 0 stays unused, and the reset entry at time 1 precedes every file line, which is clamped
  // to at least 2. Count() is then 1.
  s.lines.resize(2);
  s.lines[1] = LyricLine{1, kResetScript, {}};
}

void LoadLyrics(const QString& path) {
  ClearLyrics();
  State& s = st();
  QString templ;
  int32_t offset = 0;
  double ratio = 1;
  // A missing or unreadable file leaves the cleared table and IsLoaded() false.
  if (!exists(path)) return;
  const std::optional<QString> content = text::readTextFile(path);
  if (!content) return;
  s.loaded = true;
  s.path = path;

  for (const QString& line : text::splitLines(*content)) {
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      if (close < 0) continue;
      const std::optional<double> t = tagTime(QStringView(line).mid(1, close - 1));
      if (!t) continue;
      // Later lines than the table holds are left out.
      if (static_cast<int>(s.lines.size()) - 1 >= kMaxLyricLines) continue;
      // The time is stored unscaled because the ratio and offset settings may come after the timed
      // lines.
      s.lines.push_back(LyricLine{nearest(*t), line.mid(close + 1) + QStringLiteral("\\w8"), {}});
    } else if (line.startsWith(u'@')) {
      const qsizetype eq = line.indexOf(u'=');
      if (eq < 0) continue;
      // Keys are matched without regard to case, and a later duplicate overwrites an earlier one.
      const QString key = line.mid(1, eq - 1).toUpper();
      const QString value = text::trimBlanks(QStringView(line).mid(eq + 1));
      if (key.isEmpty() || value.isEmpty()) continue;
      if (key == u"SAKURASCRIPTOFFSET") {
        offset = nearest(text::leadingNumber(value));
      } else if (key == u"YUNASOFTSAKURASCRIPTLYRICSPRIMARY") {
        templ = value;
      } else if (key == u"TITLE") {
        s.title = value;
      } else if (key == u"ARTIST") {
        s.artist = value;
      } else if (key == u"IFGHOST") {
        s.ifGhost = value;
        s.hasIfGhost = true;
      } else if (key == u"TIMERATIO") {
        // A ratio of 0 cannot be inverted: such a line counts as absent.
        const double v = text::leadingNumber(value);
        if (v != 0) ratio = 1 / v;
      }
    }
  }
  if (!templ.contains(QStringLiteral("%ILYX"), Qt::CaseInsensitive)) templ = kDefaultTemplate;
  const QString placeholder = QStringLiteral("%ILYX");
  const int64_t placeholders = templ.count(placeholder);

  // Entries stay in file order with no sorting, so NextDueLine walks them in that order even when
  // their times are not ascending.
  for (size_t i = 2; i < s.lines.size(); ++i) {
    LyricLine& l = s.lines[i];
    // Example: 10000 ms with TIMERATIO=2 (ratio 0.5) and an offset of -300 gives 4700.
    const int64_t t = static_cast<int64_t>(nearest(l.Time * ratio)) + offset;
    l.Time = static_cast<int32_t>(std::clamp<int64_t>(t, 2, std::numeric_limits<int32_t>::max()));
    l.IfGhost = s.ifGhost;
    if (l.Script.startsWith(QStringLiteral("\\G["))) {
      const qsizetype close = l.Script.indexOf(u']', 3);
      if (close >= 0) {
        // A script "\G[abc]hello" is sent to ghost "abc" as "hello", overriding the file-wide
        // IFGHOST.
        l.IfGhost = l.Script.mid(3, close - 3);
        l.Script = l.Script.mid(close + 1);
        s.hasIfGhost = true;
      }
    }
    // Measured before it is built: the templated line is never held when it is too long.
    const int64_t length = templ.size() + placeholders * (static_cast<int64_t>(l.Script.size()) - placeholder.size());
    // With the default template (11 units, one 5-unit placeholder), a 100-unit script measures 11
    // + (100 - 5) = 106.
    if (length > kMaxLineScript) {
      l.Script.clear();
      l.TooLong = true;
      ++s.tooLong;
    } else {
      l.Script = QString(templ).replace(placeholder, l.Script);
    }
    s.latest = std::max(s.latest, l.Time);
  }
  // The reset entry takes the ghost of the first file line.
  if (s.lines.size() > 2 && !s.lines[2].IfGhost.isEmpty()) s.lines[1].IfGhost = s.lines[2].IfGhost;
}

int NextDueLine(int32_t t) {
  State& s = st();
  // A table that was never built gets the reset table first.
  if (s.lines.size() < 2) ClearLyrics();
  if (t == 0) {
    s.position = 0;
    s.quietWindow = 0;
    return 0;
  }
  if (s.position >= Count()) return 0;
  // Returns at most one entry per call. An entry whose time is not reached yet holds back all that
  // follow it: with position 3, lines[4].Time = 5000 and t = 5010, this returns 4.
  if (t >= s.lines[s.position + 1].Time) return ++s.position;
  return 0;
}

bool QuietDue(int32_t t) {
  State& s = st();
  // The window number is t / 15000 + 1: 14999 ms is window 1 and 15000 ms is window 2. Each higher
  // window reports true once, so seeking back without a rewind gives no true until a new window is
  // passed.
  const int32_t w = t / kQuietWindowMs + 1;
  if (s.quietWindow < w) {
    s.quietWindow = w;
    return true;
  }
  return false;
}

QString GetLineScript(int index) { return index >= 1 && index <= Count() ? st().lines[index].Script : QString(); }
QString GetLineIfGhost(int index) { return index >= 1 && index <= Count() ? st().lines[index].IfGhost : QString(); }
int32_t GetLineTime(int index) { return index >= 1 && index <= Count() ? st().lines[index].Time : 0; }

QString LyricsTitle() {
  const State& s = st();
  if (!s.loaded) return {};
  if (s.title.isEmpty()) return text::fileNameOf(s.path);
  return s.artist.isEmpty() ? s.title : s.title + QStringLiteral(" (by ") + s.artist + u')';
}

// Never below 1, even before ClearLyrics has built the table.
int Count() { return std::max(1, static_cast<int>(st().lines.size()) - 1); }
int TooLongLines() { return st().tooLong; }
int Position() { return st().position; }
int32_t LatestTime() { return st().latest; }
bool HasIfGhost() { return st().hasIfGhost; }
bool IsLoaded() { return st().loaded; }
QString LyricsPath() { return st().path; }
QString Title() { return st().title; }
QString Artist() { return st().artist; }

// Example: "\h\nabc\e" gives "abc", because the two break tags come before any text and add no
// separator. The character that crosses `limit` stays in the result.
QString ToDisplayText(const QString& script, int limit, const QString& separator) {
  QString out;
  const qsizetype n = script.size();
  qsizetype i = 0;
  // False when the limit was crossed and the text is complete.
  const auto appended = [&]() {
    if (!separator.isEmpty() && out.endsWith(separator + separator)) out.chop(separator.size());
    return limit == -1 || platform::cp932Width(out) <= limit;
  };
  while (i < n) {
    const QChar c = script[i];
    if (c != u'\\') {
      // A character outside the basic plane is two units and is cut whole or not at all.
      const qsizetype units = c.isHighSurrogate() && i + 1 < n && script[i + 1].isLowSurrogate() ? 2 : 1;
      out += script.mid(i, units);
      i += units;
      if (!appended()) break;
      continue;
    }
    // A trailing lone backslash is dropped.
    if (i + 1 >= n) break;
    const QChar tag = script[i + 1];
    qsizetype next = i + 2;
    bool added = false;
    if (QStringView(u"n01hup").contains(tag)) {
      if (!out.isEmpty()) {
        out += separator;
        added = true;
      }
    } else if (tag == u'_' || tag == u'w') {
      ++next;
    }
    // A bracket argument is skipped; one without a closing bracket swallows the rest of the
    // script.
    if (next < n && script[next] == u'[') {
      const qsizetype close = script.indexOf(u']', next);
      next = close < 0 ? n : close + 1;
    } else if (tag == u's') {
      ++next;
    }
    i = next;
    if (added && !appended()) break;
  }
  return out;
}

LyricsWindow LyricsWindowText() {
  LyricsWindow w;
  const State& s = st();
  if (!s.loaded) {
    w.count = QStringLiteral("no load ");
    return w;
  }
  // Rows show entries p-2 to p+4, so the current entry is on row 2. Rows outside the table stay
  // empty, and entry 1 shows a fixed text instead of the reset script.
  const int p = s.position == 0 ? 1 : s.position;
  for (int i = 0; i < 7; ++i) {
    const int e = p - 2 + i;
    if (e == 1) {
      w.rows[i] = QStringLiteral("　　　　　　　　(前奏)");
    } else if (e >= 1 && e <= Count()) {
      const LyricLine& l = s.lines[e];
      if (s.hasIfGhost)
        w.rows[i] = (l.IfGhost + QStringLiteral("　　　")).left(3) + QStringLiteral(": ") +
                    (l.TooLong ? kTooLongLine : ToDisplayText(l.Script, 32, QStringLiteral("　")));
      else
        w.rows[i] = (l.TooLong ? kTooLongLine : ToDisplayText(l.Script, 40, QStringLiteral("　"))) + u' ';
    }
  }
  // Before the first entry is reached the count reads 0, not -1.
  w.count = QString::number(std::max(0, s.position - 1)) + QStringLiteral(" /") + QString::number(Count() - 1) + u' ';
  return w;
}

}  // namespace mdlSong
