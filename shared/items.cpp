/*
 * Splits a text into items and lines with one cursor, pos_, and one flag, afterComma_, which says
 * that an item is still due. next and atEnd read items, while readLine takes the rest of a line
 * raw and clears the flag.
 */
#include "items.h"

#include "shared/mdl_func.h"
#include "shared/text.h"

namespace text {

ItemReader::ItemReader(QString text) : text_(std::move(text)) {}

void ItemReader::skipBlanks() {
  while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
}

bool ItemReader::atLineEnd() const {
  return pos_ < text_.size() && (text_[pos_] == QLatin1Char('\r') || text_[pos_] == QLatin1Char('\n'));
}

void ItemReader::skipLineEnd() {
  if (pos_ < text_.size() && text_[pos_] == QLatin1Char('\r')) ++pos_;
  if (pos_ < text_.size() && text_[pos_] == QLatin1Char('\n')) ++pos_;
}

// Not const: it moves pos_ past blanks and empty lines. After a comma it is false even at the end
// of the text.
bool ItemReader::atEnd() {
  if (afterComma_) return false;
  for (;;) {
    skipBlanks();
    if (!atLineEnd()) return pos_ >= text_.size();
    skipLineEnd();
  }
}

std::optional<QString> ItemReader::next() {
  if (!afterComma_ && atEnd()) return std::nullopt;
  skipBlanks();
  // Example: the text a,<LF>b gives "a", then "" for the place after the comma, then "b".
  const bool emptyPlace = pos_ >= text_.size() || atLineEnd();
  if (emptyPlace) {
    // Only reached right after a comma: the place before the line end is an empty item.
    afterComma_ = false;
    skipLineEnd();
    return QString();
  }
  QString item;
  if (text_[pos_] == QLatin1Char('"')) {
    qsizetype close = text_.indexOf(QLatin1Char('"'), pos_ + 1);
    if (close < 0) close = text_.size();
    item = text_.mid(pos_ + 1, close - pos_ - 1);
    // Without a closing quote the item runs to the end of the text. For the text "a,b"x,c the
    // items are a,b (the x is dropped) and then c.
    pos_ = close + 1;
    while (pos_ < text_.size() && text_[pos_] != QLatin1Char(',') && !atLineEnd()) ++pos_;
  } else {
    qsizetype b = pos_;
    while (pos_ < text_.size() && text_[pos_] != QLatin1Char(',') && !atLineEnd()) ++pos_;
    item = text_.mid(b, pos_ - b);
  }
  if (pos_ < text_.size() && text_[pos_] == QLatin1Char(',')) {
    ++pos_;
    // The flag makes the next call return an item even when nothing follows the comma.
    afterComma_ = true;
  } else {
    afterComma_ = false;
    skipLineEnd();
  }
  return item;
}

std::optional<QString> ItemReader::readLine() {
  // Blanks are kept here, and with pos_ on a line end the line returned is empty.
  if (pos_ >= text_.size()) return std::nullopt;
  qsizetype b = pos_;
  while (pos_ < text_.size() && !atLineEnd()) ++pos_;
  QString line = text_.mid(b, pos_ - b);
  skipLineEnd();
  afterComma_ = false;
  return line;
}

QStringList splitLines(const QString& text) {
  QStringList lines;
  qsizetype b = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    QChar c = text[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lines.append(text.mid(b, i - b));
      // CR LF is one line end, and a final line end adds no empty line, so a<CR><LF>b<LF> gives
      // two lines.
      if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
      b = i + 1;
    }
  }
  if (b < n) lines.append(text.mid(b));
  return lines;
}

void forEachKeyValue(const QString& text, const std::function<void(const QString&, const QString&)>& fn) {
  for (QString line : splitLines(text)) {
    mdlFunc::KeyValue kv = mdlFunc::SplitKeyValue(line);
    if (kv.key.isEmpty()) continue;
    fn(kv.key, kv.value);
  }
}

}  // namespace text
