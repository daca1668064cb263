#include "definition_keys.h"

#include "shared/text.h"

namespace definitionKeys {
namespace {

using mdlGhost::GhostRecord;

constexpr Letter kSupportedLetters[] = {{u'f', 2}, {u'e', 3, true}, {u'c', 1}, {u'n', 0}};
constexpr Letter kActionLetters[] = {{u'n', 2}, {u'o', 1}};

constexpr Key kKeys[] = {
    {.name = QLatin1String("sakura"), .reading = Reading::Text, .text = &GhostRecord::SakuraName},
    {.name = QLatin1String("unyu"), .reading = Reading::Text, .text = &GhostRecord::UnyuName},
    {.name = QLatin1String("sakura2"), .reading = Reading::Text, .text = &GhostRecord::Sakura2Name},
    {.name = QLatin1String("ghostname"), .reading = Reading::Own, .own = OwnKey::GhostName},
    {.name = QLatin1String("user"), .reading = Reading::Text, .text = &GhostRecord::UserName},
    {.name = QLatin1String("craftman"), .reading = Reading::Text, .text = &GhostRecord::Craftman},
    {.name = QLatin1String("inform"), .reading = Reading::Text, .text = &GhostRecord::Inform},
    {.name = QLatin1String("hpname"), .reading = Reading::Text, .text = &GhostRecord::HpName},
    {.name = QLatin1String("url"), .reading = Reading::Text, .text = &GhostRecord::Url},
    {.name = QLatin1String("surfacefile"), .reading = Reading::Text, .text = &GhostRecord::SurfaceFilePath},
    {.name = QLatin1String("update"), .reading = Reading::Date, .text = &GhostRecord::UpdateDate},
    {.name = QLatin1String("supported"),
     .reading = Reading::Letter,
     .number = &GhostRecord::SupportLevel,
     .letters = kSupportedLetters},
    {.name = QLatin1String("sakura-action"),
     .reading = Reading::Letter,
     .number = &GhostRecord::SakuraAction,
     .letters = kActionLetters,
     .fallback = 1},
    {.name = QLatin1String("sakura_action"), .reading = Reading::Misspelling, .meant = QLatin1String("sakura-action")},
    {.name = QLatin1String("surface"), .reading = Reading::Own, .own = OwnKey::Surface},
    {.name = QLatin1String("alias"), .reading = Reading::Own, .own = OwnKey::Alias},
    {.name = QLatin1String("sequential"), .reading = Reading::Own, .own = OwnKey::Sequential},
};

const Key* findKey(const QString& name) {
  for (const Key& k : kKeys)
    if (name == k.name) return &k;
  return nullptr;
}

Finding readDate(const QString& value, QString& field) {
  QString t = text::trimBlanks(value);
  const Finding finding = t.size() == 10 ? Finding::None : Finding::NotTenCharacters;
  if (t.size() < 8 || t.size() > 10) return finding;
  if (t[6] == QLatin1Char('/')) t.insert(5, QLatin1Char('0'));
  if (t.size() == 9) t.insert(8, QLatin1Char('0'));
  field = t;
  return finding;
}

Finding readLetter(const Key& key, const QString& value, int16_t& field, const KeyRules& rules) {
  const QString t = text::trimBlanks(value);
  const QChar c = t.isEmpty() ? QChar() : t[0].toLower();
  for (const Letter& l : key.letters) {
    if (c != QChar(l.letter) || (l.strictOnly && !rules.strictLetters)) continue;
    field = l.value;
    return Finding::None;
  }
  if (key.fallback && rules.letterFallbacks) field = *key.fallback;
  return Finding::UnknownLetter;
}

}  // namespace

std::optional<KeyItem> splitKeyItem(const QString& item) {
  const QString t = text::trimBlanks(item);
  const qsizetype eq = t.indexOf(QLatin1Char('='));
  if (eq < 0) return std::nullopt;
  QString value = t.mid(eq + 1);
  if (value.startsWith(QLatin1Char('"'))) value.remove(0, 1);
  if (value.endsWith(QLatin1Char('"'))) value.chop(1);
  if (value.isEmpty()) return std::nullopt;
  return KeyItem{t.left(eq).toLower(), value};
}

KeyRead readKey(const KeyItem& item, GhostRecord& g, const KeyRules& rules) {
  const Key* key = findKey(item.key);
  if (!key) return {};
  switch (key->reading) {
    case Reading::Text: g.*key->text = item.value; return {key};
    case Reading::Date: return {key, readDate(item.value, g.*key->text)};
    case Reading::Letter: return {key, readLetter(*key, item.value, g.*key->number, rules)};
    case Reading::Own: return {key};
    case Reading::Misspelling: return {key, Finding::Misspelling};
  }
  return {key};
}

}  // namespace definitionKeys
