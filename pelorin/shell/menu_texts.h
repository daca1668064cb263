#pragma once
// The texts the viewer's menu produces: its talks, captions and messages, and the clipboard
// text turned into a script. Kept apart from the window so that each is checked on its own.
#include <QString>
#include <cstdint>

namespace mdlMenuTexts {

inline constexpr char16_t kNoReplayTalk[] = u"\\t\\h\\s[4]前のデータがありません。\\e";
inline constexpr char16_t kSpeedTalk[] = u"\\h\\s[6]メッセージの表示速度を変更しました。\\w4\\w8\\n\\n\\s[0]これくらいですね？\\e";
inline constexpr char16_t kXxxTalk[] = u"\\t\\h\\s[2]！！\\w4\\s[-1]\\w8\\n\\u\\s[11]まて！\\w8わいも逃げる！\\w8\\s[-1]\\w8\\-\\e";
inline constexpr char16_t kFontPresetMessage[] =
    u"オリジナルフォントを使用するには、デザインの[プリセット]を[オリジナル]にしてください。";
inline constexpr char16_t kAlreadyRunning[] = u"既に起動されています";
inline constexpr char16_t kClipboardSender[] = u"(ClipBoard)";
inline constexpr char16_t kPlayBackCaption[] = u"プレイバック";
inline constexpr char16_t kQuietCaption[] = u"黙ってて";
// The line of credit in the footer at start-up.
inline constexpr char16_t kCredit[] = u"for Linux ";

// "プレイバック →" and the number of the next replay.
QString ReplayCaption(int next);
// "黙ってて [ n Items]"
QString QuietCaption(int queueCount);
QString AfterWaitTalk(int32_t afterWaitMs);
QString VersionTalk();
// The notice of a buffer break, centred in a sakura balloon of that size, or the one that
// also ends over-boost.
QString BufferBreakTalk(int balloonCols, int balloonHalfLines, bool overBoost);
// Clipboard text as a script: two waits before each line break, a half line kept as one.
QString ClipboardScript(const QString& clipboard);
QString TrayTooltip();
QString FooterText();

}  // namespace mdlMenuTexts
