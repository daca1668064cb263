/*
 * Builds and reads the shared FMO block. entryLines formats one entry's three lines. encode, or
 * encodeBytes for text already in code page 932, puts text after the size field in a fixed-size
 * block of NUL bytes, and decode takes it back out. readEntries walks decoded text: each ".hwnd"
 * line opens an entry, and a second pass looks up its names by id.
 */
#include "fmo_text.h"

#include <QtEndian>

#include <algorithm>

#include "platform/codepage.h"
#include "platform/fmo_block.h"
#include "shared/text.h"

namespace fmoText {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr qsizetype kSizeFieldBytes = 4;

// What follows the first `key` in the text, up to the next CR LF.
QString valueOf(const QString& text, const QString& key, Qt::CaseSensitivity keyCase) {
  const qsizetype at = text.indexOf(key, 0, keyCase);
  if (at < 0) return {};
  const qsizetype start = at + key.size();
  const qsizetype end = text.indexOf(kCrLf, start);
  return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

}  // namespace

QString entryLines(const QString& id, int32_t hwnd, const QString& name, const QString& keroname) {
  return id + QStringLiteral(".hwnd") + kKeySeparator + QString::number(hwnd) + kCrLf +  //
         id + QStringLiteral(".name") + kKeySeparator + name + kCrLf +                   //
         id + QStringLiteral(".keroname") + kKeySeparator + keroname + kCrLf;
}

QByteArray encode(const QString& text) { return encodeBytes(platform::toCp932(text)); }

QByteArray encodeBytes(QByteArrayView textBytes) {
  QByteArray block(platform::kFmoBlockSize, '\0');
  // The size field holds the block's own size, not the length of the text.
  qToLittleEndian<quint32>(platform::kFmoBlockSize, block.data());
  // A text that fills the block is cut and then has no NUL after it.
  const qsizetype kept = std::min(textBytes.size(), platform::kFmoBlockSize - kSizeFieldBytes);
  std::copy_n(textBytes.data(), kept, block.data() + kSizeFieldBytes);
  return block;
}

QString decode(QByteArrayView block) {
  QByteArray bytes = block.sliced(std::min(kSizeFieldBytes, block.size())).toByteArray();
  const qsizetype lastBreak = bytes.lastIndexOf("\r\n");
  // A last line without CR LF is dropped, and text with no CR LF at all decodes to nothing.
  bytes.truncate(lastBreak < 0 ? 0 : lastBreak + 2);
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  return platform::fromCp932(bytes);
}

// More than the 4 size bytes are needed, so a block of 4 bytes or fewer never counts as empty.
bool isEmptyBlock(QByteArrayView block) { return block.size() > kSizeFieldBytes && block[kSizeFieldBytes] == '\0'; }

std::vector<FMOEntry> readEntries(const QString& text, int maxLines, int maxEntries, Qt::CaseSensitivity keyCase,
                                  QStringView skipPrefix) {
  std::vector<FMOEntry> entries;
  qsizetype pos = 0;
  // Every line ending in CR LF counts towards maxLines, skipped ones included; text after the last
  // CR LF is never read here.
  for (int line = 0; line < maxLines; ++line) {
    const qsizetype end = text.indexOf(kCrLf, pos);
    if (end < 0) break;
    const QStringView l = QStringView(text).mid(pos, end - pos);
    pos = end + 2;
    const qsizetype mark = l.indexOf(QLatin1String(".hwnd"), 0, Qt::CaseInsensitive);
    if (mark < 0 || (!skipPrefix.isEmpty() && l.startsWith(skipPrefix))) continue;
    if (static_cast<int>(entries.size()) >= maxEntries) continue;
    FMOEntry e;
    // For "ID.hwnd<0x01>1234" the id is the trimmed text before ".hwnd" and HWnd is 1234; a line
    // with no separator gets 0.
    e.Id = text::trimBlanks(l.left(mark));
    const qsizetype sep = l.indexOf(kKeySeparator);
    e.HWnd = sep < 0 ? 0 : text::readInt32(l.mid(sep + 1), 0);
    entries.push_back(std::move(e));
  }
  for (FMOEntry& e : entries) {
    // Runs once every id is known, and searches the whole text, not only the first maxLines lines.
    e.Name = valueOf(text, e.Id + QStringLiteral(".name") + kKeySeparator, keyCase);
    e.KeroName = valueOf(text, e.Id + QStringLiteral(".keroname") + kKeySeparator, keyCase);
  }
  return entries;
}

}  // namespace fmoText
