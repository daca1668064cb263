// Any bytes as the payload of a Direct SSTP copy-data message, taken the whole way the viewer
// takes them: the "Charset:" reading and decoding, the headers, and NOTIFY/SEND into the queue,
// EXECUTE into its commands or 501. Only the sending of the response is left out.
//
// The queue lives across inputs, as it does in the running viewer: it fills until the ring has
// answered 409 for a while, then drains, and a full reset now and then switches the buffer
// setting. The clock moves a second per input, so a Quiet lock runs out after 16 inputs.
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pelorin/sstp/mdl_sstp.h"
#include "pelorin/state/script_queue.h"
#include "pelorin/state/settings.h"
#include "pelorin/sstp/sstp_window.h"
#include "platform/clock.h"
#include "shared/ghost_def.h"
#include "shared/ghost_list.h"
#include "shared/mdl_func.h"

namespace {

constexpr int kRingCapacity = mdlSSTP::kRingSize - 1;
constexpr int kInputsPerReset = 4096;
constexpr int kFullInputsBeforeDrain = 8;

platform::ManualClock g_clock;
std::vector<mdlSSTP::ScriptRequest> g_logged;
uint64_t g_inputs = 0;
int g_fullInputs = 0;
bool g_draining = false;
bool g_useBuffer = true;

// What the inputs came to, told at exit: no window, 200, 409, 420, 501, and inputs that met
// a full ring.
struct Tally {
  uint64_t noWindow = 0, ok = 0, conflict = 0, refuse = 0, notImplemented = 0, fullRing = 0;
} g_tally;

void tellTally() {
  std::fprintf(stderr, "requests: %llu without a window; answered 200: %llu, 409: %llu, 420: %llu, 501: %llu; a full ring met %llu times\n",
               (unsigned long long)g_tally.noWindow, (unsigned long long)g_tally.ok, (unsigned long long)g_tally.conflict,
               (unsigned long long)g_tally.refuse, (unsigned long long)g_tally.notImplemented, (unsigned long long)g_tally.fullRing);
}

void count(const mdlSSTP::SstpAnswer& answer) {
  if (answer.hwnd == 0) ++g_tally.noWindow;
  else if (answer.response.startsWith(QLatin1String("SSTP/1.4 200"))) ++g_tally.ok;
  else if (answer.response.startsWith(QLatin1String("SSTP/1.4 409"))) ++g_tally.conflict;
  else if (answer.response.startsWith(QLatin1String("SSTP/1.4 420"))) ++g_tally.refuse;
  else if (answer.response.startsWith(QLatin1String("SSTP/1.4 501"))) ++g_tally.notImplemented;
}

[[noreturn]] void fail(const char* what, const QString& detail = {}) {
  std::fprintf(stderr, "invariant broken: %s\n%s\n", what, qPrintable(detail));
  std::abort();
}

void resetIntake() {
  mdlSSTP::ResetSstpState();
  mdlSSTP::LoadSenderActions(QString::fromUtf16(mdlSettings::kDefaultSenderActions));
  mdlSSTP::scriptQueue().SetUseSstpBuffer(g_useBuffer);
  g_fullInputs = 0;
  g_draining = false;
}

// A script from a client window must not keep a quit or "\M" tag as the tokenizer reads it.
void checkSanitized(const mdlSSTP::ScriptRequest& r) {
  if (r.ClientHWnd <= 0) return;
  const QStringView script(r.Script);
  int32_t position = 0;
  while (position < script.size()) {
    const mdlFunc::ScriptToken t = mdlFunc::ReadScriptToken(script, position);
    if (t.tag == QLatin1String("\\-") || t.tag == QLatin1String("\\M")) fail("a client's script keeps a quit or \\M tag", r.Script);
  }
}

void checkQueue() {
  const int count = mdlSSTP::scriptQueue().GetQueueCount();
  if (count < 0 || count > kRingCapacity) fail("ring count out of range", QString::number(count));
  if (!g_useBuffer && count > 1) fail("more than one script waits without the buffer", QString::number(count));
}

// Fills until the ring has been full for a few inputs, then pops until nothing waits.
void moveQueue() {
  mdlSSTP::ScriptQueue& queue = mdlSSTP::scriptQueue();
  if (g_draining) {
    for (int i = 0; i < 3 && queue.HasPendingScript(); ++i) queue.PopScriptRequest();
    if (!queue.HasPendingScript()) g_draining = false;
    return;
  }
  const int capacity = g_useBuffer ? kRingCapacity : 1;
  if (queue.GetQueueCount() == capacity) ++g_tally.fullRing;
  if (queue.GetQueueCount() == capacity && ++g_fullInputs >= kFullInputsBeforeDrain) {
    g_fullInputs = 0;
    g_draining = true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  g_clock.tick = 0xFFFF0000u;  // the tick counter wraps after a minute of inputs
  g_clock.time = QDateTime(QDate(2024, 3, 9), QTime(23, 59, 0));
  platform::setClock(&g_clock);
  mdlSettings::ApplySettings(mdlSettings::SettingsDefaults());
  mdlGhost::SetGhostTableOptions({});
  mdlGhost::ResetGhostTable();
  mdlGhostList::SetErrorBox([](const QString&, const QString&) {});
  if (mdlGhostList::LoadGhostList(QStringLiteral(FUZZ_FIXTURES_DIR "/ghost.txt")) <= 1) {
    std::fprintf(stderr, "the sample ghost list did not load\n");
    std::abort();
  }
  // Requests for a missing ghost fall back on this one.
  mdlSettings::SetMainGhost(mdlGhost::GetGhost(2).GhostId);
  QObject::connect(&mdlSSTP::scriptQueue(), &mdlSSTP::ScriptQueue::queued, [](const mdlSSTP::ScriptRequest& r) { g_logged.push_back(r); });
  resetIntake();
  std::atexit(tellTally);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (++g_inputs % kInputsPerReset == 0) {
    g_useBuffer = (g_inputs / kInputsPerReset) % 4 != 3;
    resetIntake();
  }
  g_clock.advance(1000);
  g_logged.clear();

  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const mdlSSTP::SstpAnswer answer = mdlSSTP::answerCopyData(bytes);

  if (answer.hwnd == 0 && !answer.response.isEmpty()) fail("a response without a window to go to", answer.response);
  if (answer.hwnd != 0 && (!answer.response.startsWith(QLatin1String("SSTP/1.4 ")) || !answer.response.endsWith(QLatin1String("\r\n"))))
    fail("a response without its status line", answer.response);
  for (const mdlSSTP::ScriptRequest& r : g_logged) {
    if (!answer.response.startsWith(QString::fromUtf16(mdlSSTP::kStatusOK))) fail("a logged request was not answered 200", answer.response);
    checkSanitized(r);
  }
  count(answer);
  checkQueue();
  moveQueue();
  return 0;
}
