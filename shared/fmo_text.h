#pragma once
// The text of an FMO block: lines "ID.key<0x01>value" in code page 932 after a 4-byte size
// field. One reader and one writer for the programs that announce themselves and those that
// look for them.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

#include "shared/fmo_entry.h"

namespace fmoText {

inline constexpr char16_t kDefaultFMOName[] = u"Sakura";
inline constexpr QChar kKeySeparator = QChar(0x01);
inline constexpr qsizetype kSizeFieldBytes = 4;

// The three lines one entry takes.
QString entryLines(const QString& id, int32_t hwnd, const QString& name, const QString& keroname);

// The block's text from its bytes after the size field: up to its last CR LF, cut at its first
// NUL. NUL, CR and LF never occur inside a two-byte character of code page 932.
QString textOfBlock(QByteArrayView textBytes);
// The bytes after the size field for `text`, padded with NUL (and cut) to `textBytes`.
QByteArray blockBytes(const QString& text, qsizetype textBytes);

// Entries in the first `maxLines` lines of the text: each line holding ".hwnd" (any case) opens
// one; its names are looked up by id anywhere in the text, keys compared as `keyCase` says. Lines
// starting with `skipPrefix` are passed over; at most `maxEntries` are read.
std::vector<FMOEntry> readEntries(const QString& text, int maxLines, int maxEntries, Qt::CaseSensitivity keyCase,
                                  QStringView skipPrefix = {});

}  // namespace fmoText
