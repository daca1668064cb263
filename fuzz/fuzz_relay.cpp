// Any bytes as what TCP clients send to one of Ferrund's listeners, in segments of the sizes the
// input's first byte picks, collected by the receiver's own collecting step: a buffer beyond the
// byte limit is dropped, and a buffer that holds the empty line is read for its headers and
// relayed as a SEND; the rest of the input is the next client's.
//
// The relayed request holds one empty line, at its end, starts with the SEND line, and reads
// back to the fields it was built from (its Sender once more in "[-" and "-]").
#include <QByteArrayView>

#include <algorithm>

#include "ferrund/mdl_relay.h"
#include "fuzz_support.h"

namespace {

constexpr int32_t kOwnWindow = 4242;

void relay(const QByteArray& buffer) {
  const mdlRelay::RelayFields fields = mdlRelay::ReadRelayFields(buffer);
  if (!fields.hasScript) return;
  const QByteArray request = mdlRelay::BuildRelayRequest(fields, kOwnWindow);
  fuzzing::check(request.startsWith("SEND SSTP/1.4\r\n"), "a relayed request without its SEND line");
  fuzzing::check(mdlRelay::RequestComplete(request), "a relayed request without its empty line");
  fuzzing::check(request.indexOf("\r\n\r\n") == request.size() - 4, "a relayed request that ends before its end",
                 QString::fromLatin1(request.toPercentEncoding()));
  const mdlRelay::RelayFields back = mdlRelay::ReadRelayFields(request);
  fuzzing::check(back.hasScript && back.script == fields.script, "the relayed script reads back otherwise",
                 QString::fromLatin1(fields.script.toPercentEncoding()));
  fuzzing::check(back.ifGhost == fields.ifGhost, "the relayed IfGhost reads back otherwise");
  fuzzing::check(back.charset == fields.charset, "the relayed Charset reads back otherwise");
  fuzzing::check(back.sender == (fields.sender.isEmpty() ? QByteArray() : "[-" + fields.sender + "-]"), "the relayed Sender reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::home(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Segments of 1 to 16 bytes, or the whole rest at once.
  const unsigned pattern = data[0];
  const QByteArrayView stream(data + 1, static_cast<qsizetype>(size - 1));
  QByteArray buffer;
  qsizetype from = 0;
  for (unsigned n = 0; from < stream.size(); ++n) {
    const qsizetype length = pattern == 0 ? stream.size() : 1 + ((pattern >> (n % 4)) + n) % 16;
    const QByteArrayView segment = stream.sliced(from, std::min(length, stream.size() - from));
    from += segment.size();
    const mdlRelay::Collected collected = mdlRelay::CollectRequest(buffer, segment);
    if (collected == mdlRelay::Collected::Waiting) continue;
    if (collected == mdlRelay::Collected::Complete) relay(buffer);
    buffer.clear();
  }
  for (qsizetype at = 0; at < stream.size();) {
    qsizetype end = stream.indexOf(QByteArrayView("\r\n"), at);
    if (end < 0) end = stream.size();
    const mdlRelay::HeaderLine h = mdlRelay::SplitHeaderLine(stream.sliced(at, end - at));
    fuzzing::check(h.found || h.key.isEmpty(), "a key without its colon");
    fuzzing::check(!h.value.startsWith(' ') && !h.value.endsWith(' ') && !h.key.startsWith(' ') && !h.key.endsWith(' '),
                   "a header side keeps its spaces");
    at = end + 2;
  }
  return 0;
}
