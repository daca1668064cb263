#pragma once
// The lyrics of the current song: finding the lyrics file, reading it into the table of timed
// script lines, choosing the line that playback time has reached, and the display texts.
#include <QString>

#include <array>
#include <cstdint>

namespace mdlSong {

constexpr int kMaxLyricLines = 1024;  // the reset entry included
constexpr int kQuietWindowMs = 15000;
inline const QString kResetScript = QStringLiteral("\\_q\\u\\s[10]\\c\\h\\s[0]\\c\\e");
inline const QString kDefaultTemplate = QStringLiteral("\\h\\n%ILYX\\e");
// The longest script one line may have once templated (UTF-16 units). A template that repeats
// the placeholder could otherwise multiply every line until memory runs out; a longer line keeps
// its time but is not sent, and the lyrics window says so.
constexpr int kMaxLineScript = 8192;
inline const QString kTooLongLine = QStringLiteral(u"（長すぎる行のため省きました）");

struct LyricLine {
  int32_t Time = 0;  // milliseconds
  QString Script;
  QString IfGhost;   // empty: the lyrics file names no ghost for it
  bool TooLong = false;  // its script would pass kMaxLineScript and was left empty
};

// The lyrics file of a song: in each of the three search folders (each ending in a
// separator; empty means the song's own folder) NAME.txt, then NAME.lrc; without one, the
// name beside the song (which does not exist). Empty when the song itself does not exist.
QString FindLyricsFile(const QString& songPath, const std::array<QString, 3>& folders);

void ClearLyrics();
void LoadLyrics(const QString& path);

// The next entry due at `t` (milliseconds), at most one per call, in table order; 0 when none.
// t = 0 starts over.
int NextDueLine(int32_t t);
// True at most once per 15-second window of playback time.
bool QuietDue(int32_t t);

// Empty for a line that was too long to send.
QString GetLineScript(int index);
QString GetLineIfGhost(int index);
int32_t GetLineTime(int index);
QString LyricsTitle();

int Count();
// Lines whose script was left out for being longer than kMaxLineScript.
int TooLongLines();
int Position();
int32_t LatestTime();
bool HasIfGhost();
bool IsLoaded();
QString LyricsPath();
QString Title();
QString Artist();

// The readable text of a script: tags dropped, speaker changes and line breaks as
// `separator`; `limit` is a byte count in code page 932 (-1: none).
QString ToDisplayText(const QString& script, int limit, const QString& separator);

// What the seven-line lyrics window shows: the current entry on row kCurrentRow.
struct LyricsWindow {
  static constexpr int kCurrentRow = 2;
  std::array<QString, 7> rows;
  QString count;
};
LyricsWindow LyricsWindowText();

}  // namespace mdlSong
