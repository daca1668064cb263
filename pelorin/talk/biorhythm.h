#pragma once
// The user's biorhythm: three sine cycles counted from the birthday, and the talk that
// reports them.
#include <QDate>
#include <QString>
#include <cstdint>

class PictureBox;

namespace mdlBiorhythm {

struct Cycle {
  int16_t period;
  const char16_t* name;
};
// In the order the talk and the graph use them.
inline constexpr Cycle kCycles[3] = {{23, u"身体"}, {28, u"感情"}, {33, u"知性"}};

// 0..1000 around the zero line 500; -1 when the hour arithmetic leaves 16 bits.
int BiorhythmValue(int16_t period, int32_t days, int16_t hourOffset);
QString TrendArrow(int difference);
// The talk for today at the clock's current hour.
QString BiorhythmTalk(const QDate& birthday);
// Ten days of the three curves around `today` (three before, six after), growing from left to
// right with short blocking pauses; the area's font and text colour are left as they were.
void DrawBiorhythmGraph(PictureBox& area, const QDate& birthday, const QDate& today);

}  // namespace mdlBiorhythm
