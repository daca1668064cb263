#pragma once
// The Sakura Script tokenizer and the small text helpers every program shares.
#include <QDate>
#include <QString>
#include <cstdint>

namespace mdlFunc {

// A tag with its argument, or one plain character (tag empty, argument the character).
// The exhausted script reads as the tag "\e".
struct ScriptToken {
  QString tag;
  QString argument;
  bool operator==(const ScriptToken&) const = default;
};

// Reads the token after `position` (the 1-based index of the last character consumed, 0
// before the first call) and leaves `position` on the token's last character.
ScriptToken ReadScriptToken(QStringView script, int32_t& position);

// True for a tag ("\h", "\_q") that ReadScriptToken reads without looking at what follows it.
bool TagTakesNoArgument(QStringView tag);

struct SplitResult {
  bool found = false;
  QString left;
  QString right;
};
// At the first occurrence of `separator` (exact); not found: left empty, right the text.
SplitResult SplitAtFirst(const QString& text, const QString& separator);
// At the first (or, from the end, the last) `delimiter`, letters without regard to case;
// not found: left the text, right empty.
SplitResult SplitAtDelimiter(const QString& text, QChar delimiter, bool fromEnd = false);

struct KeyValue {
  QString key;
  QString value;
};
// Trims `line` in place and splits it at the first "="; with nothing after the "=" (or no
// "=") the key is empty and the value is the whole line. One leading and one trailing double
// quote are removed from the value.
KeyValue SplitKeyValue(QString& line);

// The whole text as a number rounded half to even; `fallback` for an empty text, a text that
// is no number or a value outside the 16-bit range.
int16_t ToIntOr(const QString& text, int16_t fallback);

// The text as a date of the short form; 2001-01-01 when it is none.
QDate ToDateOr(const QString& text);

// Hands a path or address to the desktop to be opened; texts shorter than 5 characters are
// refused. True whatever the desktop reports.
bool OpenWithShell(const QString& pathOrAddress);

}  // namespace mdlFunc
