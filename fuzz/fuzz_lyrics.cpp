// Any bytes as a lyrics file, read by Melodane's lyrics reader, then played through from the
// start as the player's timer asks for lines, with the lyrics window drawn at every step.
//
// The table holds the reset entry and at most its limit of lines, every timed line comes at
// 2 ms or later and no later than the latest time, no templated line passes its length limit, playback reaches every line once and in
// order, and a display text stays within its byte limit but for the last character or mark.
#include <algorithm>
#include <limits>

#include "fuzz_support.h"
#include "melodane/mdl_song.h"
#include "platform/codepage.h"

namespace {

void checkDisplay(const QString& script, int limit, const QString& separator) {
  const QString shown = mdlSong::ToDisplayText(script, limit, separator);
  const int width = platform::cp932Width(shown);
  fuzzing::check(limit < 0 || width <= limit + std::max(2, platform::cp932Width(separator)), "a display text far beyond its limit",
                 QStringLiteral("%1 bytes for %2: ").arg(width).arg(limit) + shown);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::home(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzzing::writeInput(QStringLiteral("fz.txt"), data, size);
  mdlSong::LoadLyrics(path);
  fuzzing::check(mdlSong::IsLoaded(), "a lyrics file that exists did not load");

  const int count = mdlSong::Count();
  fuzzing::check(count >= 1 && count <= mdlSong::kMaxLyricLines, "a line count out of range", QString::number(count));
  fuzzing::check(mdlSong::GetLineScript(1) == mdlSong::kResetScript, "the first entry is not the reset script");
  const int32_t latest = mdlSong::LatestTime();
  for (int i = 2; i <= count; ++i) {
    const int32_t t = mdlSong::GetLineTime(i);
    fuzzing::check(t >= 2 && t <= latest, "a line time out of range", QStringLiteral("%1 at %2 of latest %3").arg(t).arg(i).arg(latest));
    const qsizetype length = mdlSong::GetLineScript(i).size();
    fuzzing::check(length <= mdlSong::kMaxLineScript, "a templated line beyond its limit", QStringLiteral("%1 at %2").arg(length).arg(i));
  }
  (void)mdlSong::LyricsTitle();

  // Time runs to the latest entry; the entries come one per call, each once.
  fuzzing::check(mdlSong::NextDueLine(0) == 0, "a line due at the start");
  int expected = 1;
  // (A time of 0 would start over.)
  const int32_t steps[] = {1, std::max(1, latest / 2), latest, std::numeric_limits<int32_t>::max()};
  for (int32_t t : steps) {
    for (int guard = 0; guard <= count + 1; ++guard) {
      const int due = mdlSong::NextDueLine(t);
      if (due == 0) break;
      fuzzing::check(due == expected, "lines not reached in table order", QStringLiteral("%1 instead of %2").arg(due).arg(expected));
      fuzzing::check(t >= mdlSong::GetLineTime(due), "a line due before its time");
      ++expected;
      const mdlSong::LyricsWindow w = mdlSong::LyricsWindowText();
      (void)w;
      checkDisplay(mdlSong::GetLineScript(due), 40, QStringLiteral("　"));
      checkDisplay(mdlSong::GetLineScript(due), 32, QStringLiteral("／"));
      checkDisplay(mdlSong::GetLineScript(due), -1, QString());
    }
  }
  fuzzing::check(expected == count + 1, "playback did not reach every line",
                 QStringLiteral("%1 of %2").arg(expected - 1).arg(count));
  return 0;
}
