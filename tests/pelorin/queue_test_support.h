#pragma once
// What tests of the viewer's talks read back from the script queue: each waiting record as it
// was handed in, the viewer's own talk without the "\e" the queue closes it with.
#include <QString>
#include <vector>

#include "pelorin/state/script_queue.h"

namespace queue_testing {

struct Queued {
  bool own;  // the viewer's own talk, else a request
  QString script, sender, target;
};

// Takes every waiting record out, in the order the playback would.
inline std::vector<Queued> takeQueued() {
  std::vector<Queued> out;
  mdlSSTP::ScriptQueue& queue = mdlSSTP::scriptQueue();
  while (queue.HasPendingScript()) {
    const mdlSSTP::ScriptRequest r = queue.PopScriptRequest();
    // Every request may flash the window; the viewer's own talk never does.
    const bool own = !r.FlashOK;
    out.push_back({own, own ? r.Script.chopped(2) : r.Script, r.Sender, r.Target});
  }
  return out;
}

}  // namespace queue_testing
