/*
 * Binds keys to fields through closures that capture each field by reference, so every bound field
 * must outlive its table. readKeyValues pushes a text's values into the fields. keyValueText pulls
 * them back out in table order and copies fixed lines as they are.
 */
#include "key_value_file.h"

#include <QHash>

#include "shared/items.h"
#include "shared/mdl_func.h"
#include "shared/text.h"

namespace text {
namespace {

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

}  // namespace

KeyValueLine fixedLine(const QString& text) { return KeyValueLine{QString(), nullptr, nullptr, text}; }
KeyValueLine blankLine() { return fixedLine(QString()); }

KeyValueLine bind(const char* key, bool& v) {
  return KeyValueLine{QString::fromLatin1(key), [&v](const QString& s) { v = readBool(s); },
                      [&v] { return QString(v ? QStringLiteral("1") : QStringLiteral("0")); }, QString()};
}
KeyValueLine bind(const char* key, int16_t& v) {
  // The field's current value is passed as the fallback, so a bad number leaves the field
  // unchanged.
  return KeyValueLine{QString::fromLatin1(key), [&v](const QString& s) { v = readInt16(s, v); }, [&v] { return QString::number(v); },
                      QString()};
}
KeyValueLine bind(const char* key, int32_t& v) {
  return KeyValueLine{QString::fromLatin1(key), [&v](const QString& s) { v = readInt32(s, v); }, [&v] { return QString::number(v); },
                      QString()};
}
KeyValueLine bind(const char* key, QString& v) {
  return KeyValueLine{QString::fromLatin1(key), [&v](const QString& s) { v = trimBlanks(s); }, [&v] { return quoted(v); }, QString()};
}
KeyValueLine bind(const char* key, QDate& v) {
  return KeyValueLine{QString::fromLatin1(key), [&v](const QString& s) { v = mdlFunc::ToDateOr(trimBlanks(s)); },
                      [&v] { return quoted(shortDate(v)); }, QString()};
}

void readKeyValues(const QString& content, const std::vector<KeyValueLine>& lines) {
  QHash<QString, const KeyValueLine*> byKey;
  // insert replaces, so a later binding of the same key wins. Keyless lines are never read.
  for (const KeyValueLine& l : lines)
    if (!l.key.isEmpty()) byKey.insert(l.key, &l);
  forEachKeyValue(content, [&](const QString& key, const QString& value) {
    // forEachKeyValue drops lines whose value is empty, so a line such as name= leaves the field
    // as it was.
    if (const KeyValueLine* l = byKey.value(key)) l->read(value);
  });
}

QStringList keyValueText(const std::vector<KeyValueLine>& lines) {
  QStringList out;
  // value() runs here, so the file shows the fields as they are at this moment.
  for (const KeyValueLine& l : lines) out.append(l.key.isEmpty() ? l.fixed : l.key + QLatin1Char('=') + l.value());
  return out;
}

}  // namespace text
