#pragma once
// The FMO block as every program sees it: a 4-byte little-endian size field that holds the
// block's size, then lines "ID.key<0x01>value" in code page 932, then NUL bytes to the end. One
// encoder and one decoder for the programs that announce themselves and those that look for them.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

#include "shared/fmo_entry.h"

namespace fmoText {

inline constexpr char16_t kDefaultFMOName[] = u"Sakura";
inline constexpr QChar kKeySeparator = QChar(0x01);

// The three lines one entry takes.
QString entryLines(const QString& id, int32_t hwnd, const QString& name, const QString& keroname);

// The whole block for `text`: the size field, the text in code page 932 (cut where it does not
// fit, and then without a NUL after it) and NUL bytes to the end.
QByteArray encode(const QString& text);
// The same for a text already in code page 932.
QByteArray encodeBytes(QByteArrayView textBytes);
// The text of a block: up to its last CR LF, cut at its first NUL; the size field is not
// looked at. NUL, CR and LF never occur inside a two-byte character of code page 932.
QString decode(QByteArrayView block);
// A block with no text (a NUL right after the size field) goes once no program holds it.
bool isEmptyBlock(QByteArrayView block);

// Entries in the first `maxLines` lines of the text: each line holding ".hwnd" (any case) opens
// one; its names are looked up by id anywhere in the text, keys compared as `keyCase` says. Lines
// starting with `skipPrefix` are passed over; at most `maxEntries` are read.
std::vector<FMOEntry> readEntries(const QString& text, int maxLines, int maxEntries, Qt::CaseSensitivity keyCase,
                                  QStringView skipPrefix = {});

}  // namespace fmoText
