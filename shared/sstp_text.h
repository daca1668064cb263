#pragma once
// The SSTP text as the viewer reads and writes it: header values, the method of a request,
// the status lines and the bytes of a response.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace mdlSSTP {

inline constexpr char16_t kStatusOK[] = u"SSTP/1.4 200 OK";
inline constexpr char16_t kStatusConflict[] = u"SSTP/1.4 409 Conflict";
inline constexpr char16_t kStatusRefuse[] = u"SSTP/1.4 420 Refuse";
inline constexpr char16_t kStatusNotImplemented[] = u"SSTP/1.4 501 Not Implemented";

inline constexpr char16_t kCrLf[] = u"\r\n";

// dwData of every Direct SSTP copy-data block.
inline constexpr uint32_t kSstpDwData = 9801;

// The value of the first line that follows a CR LF and starts with `name` (colon included),
// up to the next CR LF; spaces around it removed. Empty when the header is not found or its
// line has no CR LF after it.
QString GetHeaderValue(const QString& text, const QString& name);

// A header value read as a window handle: its leading number to the nearest integer; 0 when
// it is no number or does not fit 32 bits.
int32_t HeaderNumber(const QString& value);

enum class SstpMethod { Script, Execute, Unknown };
// NOTIFY and SEND are script requests; only the leading characters count, case-sensitively.
SstpMethod MethodOf(const QString& text);

// A status line as the handlers answer it: the line and its CR LF.
QString StatusResponse(const char16_t* status);

// The bytes that go back to the client: the response, the closing CR LF and a NUL, in code
// page 932.
QByteArray ResponseBytes(const QString& response);

}  // namespace mdlSSTP
