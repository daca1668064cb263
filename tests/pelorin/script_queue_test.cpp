// The script queue as an object of its own: what it announces and how it starts again.
#include <gtest/gtest.h>

#include <QObject>
#include <functional>
#include <vector>

#include "pelorin/state/script_queue.h"

using mdlSSTP::ScriptQueue;
using mdlSSTP::ScriptRequest;

namespace {

// FlashOK is set so the record counts as a request rather than the viewer's own talk, which has
// FlashOK off.
ScriptRequest record(const QString& script, int32_t bytes = 0) {
  ScriptRequest r;
  r.Script = script;
  r.ScriptBytes = bytes;
  r.FlashOK = true;
  return r;
}

// Each case uses a fresh queue and listens to queued. The signal fires once for every stored
// request, whether in the ring or the slot, and never for own talk, a replay or a refused store.
// Every case must still leave something pending.
TEST(ScriptQueue, QueuedIsAnnouncedOncePerStoredRequestOnly) {
  struct Case {
    const char* what;
    std::function<void(ScriptQueue&)> act;
    std::vector<QString> announced;
  };
  const Case cases[] = {
      {"ring", [](ScriptQueue& q) { EXPECT_TRUE(q.StoreScriptRequest(record("a\\e"), false)); }, {"a\\e"}},
      {"slot", [](ScriptQueue& q) { EXPECT_TRUE(q.StoreScriptRequest(record("b\\e"), true)); }, {"b\\e"}},
      {"two in a row",
       [](ScriptQueue& q) {
         q.StoreScriptRequest(record("c\\e"), false);
         q.StoreScriptRequest(record("d\\e"), true);
       },
       {"c\\e", "d\\e"}},
      {"no room without the buffer",
       [](ScriptQueue& q) {
         q.SetUseSstpBuffer(false);
         EXPECT_TRUE(q.StoreScriptRequest(record("e\\e"), false));
         // With the buffer off there is room for one request only; the second is refused and emits
         // nothing.
         EXPECT_FALSE(q.StoreScriptRequest(record("f\\e"), false));
         EXPECT_EQ(q.GetQueueCount(), 1);
       },
       {"e\\e"}},
      {"own talk", [](ScriptQueue& q) { q.PushOwnTalk(QStringLiteral("g")); }, {}},
      {"replay", [](ScriptQueue& q) { q.PushReplay(record("h\\e")); }, {}},
  };
  for (const Case& c : cases) {
    ScriptQueue queue;
    QObject context;
    std::vector<QString> announced;
    QObject::connect(&queue, &ScriptQueue::queued, &context, [&](const ScriptRequest& r) { announced.push_back(r.Script); });
    c.act(queue);
    EXPECT_EQ(announced, c.announced) << c.what;
    EXPECT_TRUE(queue.HasPendingScript()) << c.what;
  }
}

// Reset empties both the ring and own talk, zeroes bytes, head and tail, and switches the buffer
// back on. The ring is then full after kRingSize - 1 stores.
TEST(ScriptQueue, ResetEmptiesTheQueueAndTurnsTheBufferOn) {
  ScriptQueue queue;
  queue.SetUseSstpBuffer(false);
  queue.StoreScriptRequest(record("a\\e", 3), false);
  queue.PushOwnTalk(QStringLiteral("b"));
  queue.Reset();
  EXPECT_FALSE(queue.HasPendingScript());
  EXPECT_EQ(queue.GetQueueBytes(), 0);
  EXPECT_EQ(queue.RingHead(), 0);
  EXPECT_EQ(queue.RingTail(), 0);
  EXPECT_TRUE(queue.UseBuffer());
  for (int i = 0; i < mdlSSTP::kRingSize - 1; ++i) ASSERT_TRUE(queue.StoreScriptRequest(record("c\\e"), false)) << i;
  EXPECT_TRUE(queue.RingFull());
}

}  // namespace
