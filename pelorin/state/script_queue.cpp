/*
 * Keeps one time-critical record and a ring of kRingSize slots. Head is the slot of the newest
 * record and tail the slot just before the oldest, so head equal to tail means the ring is empty.
 * Storing advances head, popping advances tail, and both wrap through nextSlot.
 */
#include "script_queue.h"

#include <QDateTime>

#include <utility>

#include "platform/clock.h"
#include "shared/text.h"

namespace mdlSSTP {
namespace {

// The last slot wraps to 0, e.g. 32 becomes 0.
int16_t nextSlot(int index) { return static_cast<int16_t>((index + 1) % kRingSize); }

}  // namespace

QString receiveTime() {
  const QDateTime now = platform::clock().now();
  return text::shortDate(now.date()) + QLatin1Char('-') + text::shortTime(now.time());
}

// With the buffer on, one slot always stays unused, so at most 32 records wait. With it off, a
// single waiting record fills the ring.
bool ScriptQueue::RingFull() const { return useBuffer_ ? nextSlot(ringHead_) == ringTail_ : ringHead_ != ringTail_; }

bool ScriptQueue::StoreScriptRequest(const ScriptRequest& request, bool timeCritical) {
  if (timeCritical) {
    // The slot never refuses a record; one already waiting there is overwritten.
    timeCritical_ = request;
  } else {
    if (RingFull()) return false;
    ringHead_ = nextSlot(ringHead_);
    ring_[ringHead_] = request;
  }
  Q_EMIT queued(request);
  return true;
}

void ScriptQueue::PushOwnTalk(const QString& script) {
  if (script.isEmpty()) return;
  ScriptRequest r;
  r.Target = QString::fromUtf16(kOwnTalkTarget);
  r.Script = script + QLatin1String("\\e");
  r.GhostNo = 1;
  r.RecvTime = receiveTime();
  timeCritical_ = std::move(r);
}

void ScriptQueue::PushReplay(const ScriptRequest& record) {
  if (!record.Script.isEmpty()) timeCritical_ = record;
}

void ScriptQueue::ClearTimeCritical() { timeCritical_ = ScriptRequest{}; }

bool ScriptQueue::HasPendingScript() const { return !timeCritical_.Script.isEmpty() || ringHead_ != ringTail_; }

ScriptRequest ScriptQueue::PopScriptRequest() {
  // Popped records are replaced by empty ones, so a finished script does not stay in its slot.
  if (!timeCritical_.Script.isEmpty()) return std::exchange(timeCritical_, ScriptRequest{});
  if (ringHead_ == ringTail_) return ScriptRequest{};
  ringTail_ = nextSlot(ringTail_);
  return std::exchange(ring_[ringTail_], ScriptRequest{});
}

// E.g. head 2 and tail 30 give (2 + 33 - 30) % 33 = 5 records.
int ScriptQueue::GetQueueCount() const { return (ringHead_ + kRingSize - ringTail_) % kRingSize; }

qint64 ScriptQueue::GetQueueBytes() const {
  qint64 sum = 0;
  for (int i = ringTail_; i != ringHead_;) {
    i = nextSlot(i);
    sum += ring_[i].ScriptBytes;
  }
  return sum;
}

void ScriptQueue::BreakSstpQueue() {
  while (ringTail_ != ringHead_) {
    ringTail_ = nextSlot(ringTail_);
    ring_[ringTail_] = ScriptRequest{};
  }
}

void ScriptQueue::SetUseSstpBuffer(bool on) { useBuffer_ = on; }

void ScriptQueue::Reset() {
  timeCritical_ = ScriptRequest{};
  ring_.fill(ScriptRequest{});
  ringHead_ = ringTail_ = 0;
  useBuffer_ = true;
}

ScriptQueue& scriptQueue() {
  static ScriptQueue queue;
  return queue;
}

}  // namespace mdlSSTP
