#pragma once
// The SSTP text as every program of the suite reads and writes it: the charsets a request may
// name, requests built line by line, header values, the method of a request, the status lines
// and the bytes of a response and the reading of a response.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace mdlSSTP {

inline constexpr char16_t kStatusOK[] = u"SSTP/1.4 200 OK";
inline constexpr char16_t kStatusConflict[] = u"SSTP/1.4 409 Conflict";
inline constexpr char16_t kStatusRefuse[] = u"SSTP/1.4 420 Refuse";
inline constexpr char16_t kStatusNotImplemented[] = u"SSTP/1.4 501 Not Implemented";

inline constexpr char16_t kCrLf[] = u"\r\n";

// dwData of every Direct SSTP copy-data block.
inline constexpr uint32_t kSstpDwData = 9801;

// --- charsets --------------------------------------------------------------------------------

// What a request may name in "Charset:". Shift_JIS means code page 932, and it is what every
// other name is read as.
enum class Charset { ShiftJis, Utf8, EucJp, Iso2022Jp };

struct CharsetInfo {
  Charset charset;
  const char* name;   // as written in "Charset:"
  const char* iconv;  // what iconv calls it
};
inline constexpr CharsetInfo kCharsets[] = {
    {Charset::Utf8, "UTF-8", "UTF-8"},
    {Charset::ShiftJis, "Shift_JIS", "CP932"},
    {Charset::EucJp, "EUC-JP", "EUC-JP"},
    {Charset::Iso2022Jp, "ISO-2022-JP", "ISO-2022-JP"},
};

// The charset `name` spells (exactly, or in any case); none for any other name.
std::optional<Charset> CharsetNamed(QStringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// What a "Charset:" value makes a reader decode with: the charset it names exactly, else Shift_JIS.
Charset CharsetOfValue(QStringView value);
QString CharsetName(Charset charset);
const char* IconvName(Charset charset);

// The text in `charset`; nothing when a character has no place in it.
std::optional<QByteArray> EncodeText(QStringView text, Charset charset);
// Bytes in `charset` as text; bytes that are no valid text in it are read as code page 932.
QString DecodeText(QByteArrayView bytes, Charset charset);

// --- requests --------------------------------------------------------------------------------

// A request as the suite writes it: the request line ("SEND SSTP/1.4"), then one "Name: value"
// line per header in the order added, each closed by CR LF; over TCP an empty line ends it.
// Values go out as given: whoever adds one makes sure it is one line.
class SstpRequest {
 public:
  struct Header {
    QString name;
    QString value;
  };

  explicit SstpRequest(QString method, QString version = QStringLiteral("SSTP/1.4"));

  SstpRequest& add(QString name, QString value);
  // Adds the empty line that ends a request sent over TCP.
  SstpRequest& endWithEmptyLine(bool on = true);

  const QString& method() const { return method_; }
  const QString& version() const { return version_; }
  const std::vector<Header>& headers() const { return headers_; }
  // The value of the first header called `name`; empty when there is none.
  QString value(QStringView name) const;

  QString requestLine() const;
  QString text() const;
  // In code page 932, "?" standing for what the page cannot hold.
  QByteArray cp932Bytes() const;
  // In `charset`; nothing when a character has no place in it.
  std::optional<QByteArray> bytes(Charset charset) const;

  // For a request that passes on bytes it has not read (a relay): each byte is carried as the
  // character of the same number (rawText) and written back as that byte (rawBytes).
  static QString rawText(QByteArrayView bytes);
  QByteArray rawBytes() const;

 private:
  QString method_;
  QString version_;
  std::vector<Header> headers_;
  bool emptyLine_ = false;
};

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

// --- responses -------------------------------------------------------------------------------

// A status line as the handlers answer it: the line and its CR LF.
QString StatusResponse(const char16_t* status);

// The bytes that go back to the client: the response, the closing CR LF and a NUL, in code
// page 932.
QByteArray ResponseBytes(const QString& response);

// What a client reads of a response. Lines end at LF, a CR before it included.
struct SstpResponse {
  // The code of "SSTP/1.x NNN ..." on the first line; 0 when that line is no status line.
  int status = 0;
  QString statusLine;  // the first line without its line end
  QStringList lines;   // the lines after it, up to the empty line that ends the response
};
SstpResponse ReadResponse(QStringView text);
// The text of a response that came as copy data (as ResponseBytes writes it): code page 932,
// its closing NUL left out.
QString CopyDataResponseText(QByteArrayView bytes);

}  // namespace mdlSSTP
