#pragma once
// Turns the bytes of a request into text by the charset its "Charset:" header names.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace mdlStrConv2Unicode {

// The ISO-2022-JP and EUC-JP routes end the text at a zero byte and, when a stage fails, give
// the decoding of a single zero byte and add the stage's talk to `failureTalks`: the viewer's
// own ghost tells the user of each. The Shift_JIS and UTF-8 routes keep zero bytes as
// characters and never fail: UTF-8 drops each byte that starts no complete sequence and reads
// an overlong, surrogate or out-of-range one as U+FFFD.
QString SjisToText(const QByteArray& bytes);
QString JisToText(const QByteArray& bytes, QStringList* failureTalks = nullptr);
QString EucToText(const QByteArray& bytes, QStringList* failureTalks = nullptr);
QString Utf8ToText(const QByteArray& bytes);

// "ISO-2022-JP", "EUC-JP" and "UTF-8" (exact, case-sensitive); anything else is Shift_JIS.
QString DecodeByCharset(const QByteArray& bytes, const QString& charset, QStringList* failureTalks = nullptr);

// The byte-rewriting stages, exposed for tests: nothing when the stage fails.
std::optional<QByteArray> EucToJis(const QByteArray& bytes);
std::optional<QByteArray> JisToSjis(const QByteArray& bytes);

}  // namespace mdlStrConv2Unicode
