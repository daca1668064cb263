#pragma once
// Code page 932 (Shift_JIS as Windows speaks it), the encoding of every text file of the suite.
#include <QByteArray>
#include <QString>

namespace platform {

// Characters that code page 932 cannot hold become "?".
QByteArray toCp932(QStringView text);

// Bytes that are no valid code page 932 become U+30FB, as the Japanese Windows decoder does.
QString fromCp932(QByteArrayView bytes);

// Bytes one character takes in code page 932; one outside the page counts 2.
// A surrogate pair is one character (pass its lead unit).
int cp932Width(char16_t unit);
int cp932Width(QStringView text);

// UTF-8 read strictly, so that no byte sequence other than the plain one can stand for a
// character (an overlong CR LF must never end a header line). A byte that starts no complete
// sequence is dropped; a complete sequence whose value is overlong, a surrogate or past
// U+10FFFF becomes one U+FFFD. The text never has more units than the input has bytes.
QString fromUtf8(QByteArrayView bytes);

// Raw conversion between two iconv encodings; false when the conversion cannot be set up
// or the input holds a sequence that is invalid in `from`.
bool iconvConvert(const char* from, const char* to, QByteArrayView in, QByteArray& out);

}  // namespace platform
