/*
 * Converts between UTF-8 text and code page 932 through iconv, with one cached descriptor per
 * direction and thread that is reset before each use, and replaces what cannot be converted
 * instead of failing. It also measures text in code page 932 bytes, decodes UTF-8 strictly by hand
 * and runs one-shot iconv conversions between any two named encodings.
 */
#include "codepage.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

// One conversion descriptor per direction and thread; iconv_open is not cheap.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as (iconv_t)-1; a converter in that state is neither used nor
  // closed.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Null arguments return the descriptor to its initial state, so nothing left by an earlier call
  // or an error leaks into the next conversion.
  void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  // Converts as much as possible; returns errno of the stop (0 when all was converted).
  int run(const char*& in, size_t& inLeft, QByteArray& out) {
    while (inLeft > 0) {
      char buf[4096];
      char* o = buf;
      size_t oLeft = sizeof buf;
      size_t r = iconv(cd_, const_cast<char**>(&in), &inLeft, &o, &oLeft);
      out.append(buf, o - buf);
      // E2BIG only means the 4 KB buffer filled, so the loop drains it and goes on; any other stop
      // leaves `in` at the offending byte for the caller to handle.
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return errno;
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

Converter& encoder() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}
Converter& decoder() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}

// How many bytes to skip past the character the encoder rejected; a stray continuation or invalid
// lead byte is skipped alone.
int utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

QByteArray toCp932(QStringView text) {
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  out.reserve(utf8.size());
  Converter& c = encoder();
  if (!c.ok()) return out;
  c.reset();
  const char* in = utf8.constData();
  size_t left = static_cast<size_t>(utf8.size());
  // Each round converts up to the next character the page lacks; for example "a", U+1F600, "b"
  // stops at the four-byte emoji, skips all four bytes and yields "a?b".
  while (left > 0) {
    int err = c.run(in, left, out);
    if (err == 0) break;
    // Skip the character that has no place in the page and stand "?" for it.
    size_t skip = std::min<size_t>(utf8SequenceLength(static_cast<unsigned char>(*in)), left);
    in += skip;
    left -= skip;
    out.append('?');
    c.reset();
  }
  return out;
}

QString fromCp932(QByteArrayView bytes) {
  Converter& c = decoder();
  if (!c.ok()) return QString::fromLatin1(bytes.data(), bytes.size());
  c.reset();
  QByteArray utf8;
  utf8.reserve(bytes.size() * 3 / 2);
  const char* in = bytes.data();
  size_t left = static_cast<size_t>(bytes.size());
  static const char kMiddleDot[] = "\xE3\x83\xBB";  // U+30FB
  while (left > 0) {
    int err = c.run(in, left, utf8);
    if (err == 0) break;
    utf8.append(kMiddleDot, 3);
    if (err == EINVAL) break;  // cut at the end: one lead byte without its trail
    // Otherwise only the offending byte is dropped, so a bad lead byte costs one middle dot and
    // the byte after it is tried afresh.
    ++in;
    --left;
    c.reset();
  }
  return QString::fromUtf8(utf8);
}

int cp932Width(char16_t u) {
  if (u < 0x80) return 1;
  if (u >= 0xFF61 && u <= 0xFF9F) return 1;  // half-width katakana
  if (u == 0x00A5 || u == 0x203E) return 1;  // yen sign and overline fold onto "\" and "~"
  return 2;
}

int cp932Width(QStringView text) {
  int n = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t u = text[i].unicode();
    n += cp932Width(u);
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) ++i;
  }
  return n;
}

QString fromUtf8(QByteArrayView bytes) {
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // by sequence length
  // One unit per input byte always suffices: a one-byte sequence writes one unit, longer ones at
  // most two, and dropped bytes none; the surplus is cut off at the end.
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* w = out.data();
  const qsizetype n = bytes.size();
  auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b1 = at(i);
    if (b1 < 0x80) {
      *w++ = QChar(char16_t(b1));
      ++i;
      continue;
    }
    const int len = (b1 & 0xE0) == 0xC0 ? 2 : (b1 & 0xF0) == 0xE0 ? 3 : (b1 & 0xF8) == 0xF0 ? 4 : 0;
    bool complete = len > 0 && i + len <= n;
    for (int k = 1; complete && k < len; ++k) complete = (at(i + k) & 0xC0) == 0x80;
    if (!complete) {
      ++i;
      continue;
    }
    // 0x7F >> len keeps the lead byte's payload bits: for C3 A9 that is 0x03, then (0x03 << 6) |
    // 0x29 gives U+00E9.
    char32_t v = b1 & (0x7F >> len);
    for (int k = 1; k < len; ++k) v = (v << 6) | (at(i + k) & 0x3F);
    i += len;
    // For C0 AF the value is 0x2F, below 0x80 for a two-byte sequence, so it is overlong and
    // becomes U+FFFD.
    if (v < kLeast[len] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) {
      *w++ = QChar(QChar::ReplacementCharacter);
    } else if (v >= 0x10000) {
      *w++ = QChar(QChar::highSurrogate(v));
      *w++ = QChar(QChar::lowSurrogate(v));
    } else {
      *w++ = QChar(static_cast<char16_t>(v));
    }
  }
  out.truncate(w - out.constData());
  return out;
}

bool iconvConvert(const char* from, const char* to, QByteArrayView in, QByteArray& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  const char* p = in.data();
  size_t left = static_cast<size_t>(in.size());
  bool ok = true;
  while (left > 0) {
    char buf[4096];
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(cd, const_cast<char**>(&p), &left, &o, &oLeft);
    out.append(buf, o - buf);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  if (ok) {
    char buf[64];
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &oLeft);  // closing shift sequence of stateful encodings
    out.append(buf, o - buf);
  }
  iconv_close(cd);
  return ok;
}

}  // namespace platform
