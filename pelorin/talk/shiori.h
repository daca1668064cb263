#pragma once
// The viewer's own talks: greetings at start and end, time signals and the menu call, each
// picked at random among a few candidates.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace mdlShiori {

inline constexpr int kMaxTalkCandidates = 101;

// A number in [0, 1); the module's own generator when none is set.
using RandomSource = std::function<double()>;
// An empty source brings the module's own generator back.
void SetRandomSource(RandomSource source);
// Seeds the module's own generator from the clock; done once at start-up.
void Randomize();
double NextRandom();

// --- candidate list ---------------------------------------------------------------------------

void ClearTalkCandidates();
// Ignored once the list is full.
void AddTalkCandidate(const QString& text);
// A candidate chosen uniformly at random; empty when there is none.
QString PickTalkCandidate();
QStringList TalkCandidates();

// --- the talk mode: 0 elsewhere, 1 at home, 2 out -------------------------------------------

void SetTalkmode(int16_t mode);
int16_t Talkmode();

// --- talks ------------------------------------------------------------------------------------

QString FirstBootTalk();
QString BootTalk(int16_t hour, int32_t hoursSinceSave);
// Ends with the quit tag; `playCount` is how many scripts were played in this run.
QString ClosingTalk(int16_t hour, int32_t uptimeMinutes, int32_t playCount);
QString HourTalk(int16_t hour);
QString PreHourTalk(int16_t hour);
QString MenuCallTalk();

}  // namespace mdlShiori
