#pragma once
// The two readers of the suite's text files: comma-separated items and key=value lines.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace text {

// Reads items separated by commas and line ends. Blanks before an item and empty lines
// are skipped; an item that begins with a double quote runs to the closing quote (commas
// and line ends inside belong to it, the quotes do not) and whatever follows the closing
// quote up to the next separator is dropped. An empty place between two commas, or after
// a comma at the end of a line, is an empty item.
class ItemReader {
 public:
  explicit ItemReader(QString text);
  // The next item; nothing at the end of the text.
  std::optional<QString> next();
  // The rest of the current line, consumed whole (with its line end).
  std::optional<QString> readLine();
  bool atEnd();

 private:
  void skipBlanks();
  bool atLineEnd() const;
  void skipLineEnd();
  QString text_;
  qsizetype pos_ = 0;
  bool afterComma_ = false;
};

// Splits a text into lines at CR LF, CR or LF; a last line without a line end counts, an
// empty text has no lines.
QStringList splitLines(const QString& text);

// Every key=value line of a settings-like text, read as SplitKeyValue reads it: lines
// whose value is empty (no "=", or nothing after it) are left out.
void forEachKeyValue(const QString& text, const std::function<void(const QString& key, const QString& value)>& fn);

}  // namespace text
