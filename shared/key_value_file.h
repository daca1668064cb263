#pragma once
// Files of key=value lines (settings, the font file, the player's settings) described once as
// a table of lines: each key bound to a field that it is read into and written from, in the
// order the file is written.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace text {

// A key bound to a field, or a fixed line (no key) that is only written.
struct KeyValueLine {
  QString key;
  std::function<void(const QString& value)> read;
  std::function<QString()> value;
  QString fixed;
};

KeyValueLine fixedLine(const QString& text);
KeyValueLine blankLine();
// Booleans are written 1/0 and read as any non-zero number; numbers that do not fit their field
// leave it as it was; texts are written in double quotes and read trimmed; dates as yyyy/MM/dd.
KeyValueLine bind(const char* key, bool& v);
KeyValueLine bind(const char* key, int16_t& v);
KeyValueLine bind(const char* key, int32_t& v);
KeyValueLine bind(const char* key, QString& v);
KeyValueLine bind(const char* key, QDate& v);

// Reads every known key of `content` into its field (the last binding of a key wins; unknown
// keys are passed over).
void readKeyValues(const QString& content, const std::vector<KeyValueLine>& lines);
// The lines of the file as written: "key=value" or the fixed text.
QStringList keyValueText(const std::vector<KeyValueLine>& lines);

}  // namespace text
