#pragma once
// The scripts that wait for the playback: the time-critical slot, always played first, and the
// ring of accepted requests in the order they came. The viewer's own talk and a replay from the
// log go to the slot. One queue serves the whole run.
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

namespace mdlSSTP {

struct ScriptRequest {
  QString Sender;
  QString Target;
  QString Script;
  int16_t GhostNo = 0;
  QString RecvTime;
  QString Marker;
  int32_t ClientHWnd = 0;
  int32_t ScriptBytes = 0;
  bool FlashOK = false;
  bool KeepSurface = false;
  bool UseActiveDesign = false;
  bool NoActiveDesign = false;
  bool GhostMissing = false;
  bool NoBalloonClear = false;
  bool BoldScript = false;

  bool operator==(const ScriptRequest&) const = default;
};

inline constexpr int kRingSize = 33;
inline constexpr char16_t kOwnTalkTarget[] = u"ＰＬたん,うにゅうモドキ";

// Local date and time as a record's RecvTime gives them.
QString receiveTime();

class ScriptQueue : public QObject {
  Q_OBJECT

 public:
  // No room for another ring record: the ring is full, or without the buffer one already waits.
  bool RingFull() const;
  // Stores an accepted request in the time-critical slot (replacing what waits there) or at
  // the head of the ring; false, with nothing stored, when the ring has no room.
  bool StoreScriptRequest(const ScriptRequest& request, bool timeCritical);
  // The viewer's own talk, played next whatever waits; neither refused nor logged.
  void PushOwnTalk(const QString& script);
  // A logged request played again next.
  void PushReplay(const ScriptRequest& record);

  void ClearTimeCritical();
  bool HasPendingScript() const;
  // The time-critical record first, else the oldest ring record; an empty record when none waits.
  ScriptRequest PopScriptRequest();
  int GetQueueCount() const;
  qint64 GetQueueBytes() const;
  // Drops every record waiting in the ring (the time-critical slot stays).
  void BreakSstpQueue();

  void SetUseSstpBuffer(bool on);
  bool UseBuffer() const { return useBuffer_; }
  ScriptRequest TimeCriticalSlot() const { return timeCritical_; }
  int16_t RingHead() const { return ringHead_; }
  int16_t RingTail() const { return ringTail_; }

  // Nothing waits and the buffer is on, as at program start.
  void Reset();

 Q_SIGNALS:
  // A request was accepted and stored (the log keeps a copy of each); the viewer's own talk
  // and replays are no requests and are not announced.
  void queued(const mdlSSTP::ScriptRequest& request);

 private:
  ScriptRequest timeCritical_;
  std::array<ScriptRequest, kRingSize> ring_;
  int16_t ringHead_ = 0;
  int16_t ringTail_ = 0;
  bool useBuffer_ = true;
};

// The queue of this run, fed by the intake, the talks and the menus and drained by the playback.
ScriptQueue& scriptQueue();

}  // namespace mdlSSTP
