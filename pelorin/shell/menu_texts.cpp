/*
 * Builds the viewer's menu captions, talks and status texts by joining fixed script pieces with
 * numbers and the version macros. Clipboard text is turned into a script and handed to
 * mdlSSTP::SanitizeScript, so it is cleaned the same way as a script from a request.
 */
#include "menu_texts.h"

#include "pelorin/sstp/mdl_sstp.h"
#include "shared/text.h"

namespace mdlMenuTexts {

QString ReplayCaption(int next) { return QStringLiteral(u"プレイバック →") + text::plainNumber(next); }

QString QuietCaption(int queueCount) { return QStringLiteral(u"黙ってて [") + text::plainNumber(queueCount) + QStringLiteral(" Items]"); }

QString AfterWaitTalk(int32_t ms) {
  const QString head = QStringLiteral(u"\\h\\s[0]スクリプト再生後から次の再生までの時間を設定しました。\\w4\\w8\\uいまの設定は、\\C");
  // At or under 100 ms the talk says zero seconds: 100 gives the zero-second ending, 150 gives 150
  // followed by the millisecond ending.
  if (ms <= 100) return head + QStringLiteral(u"ゼロ秒や。\\e");
  return head + text::plainNumber(ms) + QStringLiteral(u"\\Cミリ秒やね\\e");
}

QString VersionTalk() {
  return QStringLiteral(u"\\t\\h\\s[0]\\n[half]\\B　Ｐｅｌｏｒｉｎ　\\B\\w8\\w8\\n\\n") + QString(9, QChar(u'　')) +
         QStringLiteral("Version R-%1.%2.%3").arg(PELORIN_VERSION_MAJOR).arg(PELORIN_VERSION_MINOR).arg(PELORIN_VERSION_REVISION) +
         QStringLiteral(u"\\w4\\w8\\u\\n　　") + QStringLiteral(u"Linux でも、\\w4よろしゅうな。") + QStringLiteral("\\w8\\w8\\w8\\e");
}

QString BufferBreakTalk(int cols, int halfLines, bool overBoost) {
  if (overBoost)
    return QStringLiteral(u"\\t\\h\\s[6]\\Bバッファブレイク\\B。\\w4\\w8\\u\\Cオーバーブーストモード\\C解除。");
  QString s = QStringLiteral("\\t\\h");
  // One line break for every four half lines after the first: 13 half lines give (13 - 1) / 4 = 3
  // breaks.
  for (int i = 0; i < (halfLines - 1) / 4; ++i) s += QStringLiteral("\\n");
  // Blanks to centre an 18-column notice: 30 columns give (30 - 18) / 2 = 6, and fewer than 20
  // columns give none.
  s += QString(std::max(0, (cols - 18) / 2), QLatin1Char(' '));
  return s + QStringLiteral(u"\\B\\s[6]バッファブレイク。");
}

QString ClipboardScript(const QString& clipboard) {
  QString s = clipboard;
  // Runs before the plain CR LF rule, which would otherwise take the break in front of a half line
  // first.
  s.replace(QStringLiteral("\r\n[half]"), QStringLiteral("\\w8\\w8\\n\\w1[half]"));
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\\w8\\w8\\n"));
  return mdlSSTP::SanitizeScript(s);
}

QString TrayTooltip() { return QStringLiteral("PELORIN Ver. R%1.%2").arg(PELORIN_VERSION_MAJOR).arg(PELORIN_VERSION_MINOR); }

QString FooterText() { return QStringLiteral(" PELORIN ") + mdlSSTP::VersionText() + QLatin1Char(' ') + QString::fromUtf16(kCredit); }

}  // namespace mdlMenuTexts
