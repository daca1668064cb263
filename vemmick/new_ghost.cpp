/*
 * Writes a new ghost definition from a fixed thirteen-line template. NewGhostCommand asks the
 * injected AskInput three questions in order: file name, sakura name, unyu name. It stops at the
 * first cancelled or blank answer. The path comes from NewGhostPath. WriteGhostTemplate then
 * confirms any overwrite and reports a failed save through message boxes.
 */
#include "new_ghost.h"

#include <QFileInfo>

#include "platform/clock.h"
#include "shared/message_box.h"
#include "shared/text.h"
#include "shared/textfile.h"

namespace mdlNewGhost {

// Adding 100 before keeping two digits zero-pads: month 7 becomes "107", then "07". The year keeps
// at most its last four digits and is not padded below 1000.
QString TemplateDate(const QDate& date) {
  return QString::number(date.year()).right(4) + QLatin1Char('/') + QString::number(date.month() + 100).right(2) +
         QLatin1Char('/') + QString::number(date.day() + 100).right(2);
}

// Only the two names and the date vary; every other line is fixed text, and "/EOF" closes the
// file.
QStringList TemplateLines(const QString& sakuraName, const QString& unyuName, const QDate& today) {
  return {
      QStringLiteral("PLG3:Pelorin-Ghost for Ver.3"),
      QStringLiteral("sakura=") + sakuraName,
      QStringLiteral("unyu=") + unyuName,
      QStringLiteral("user=%username"),
      QStringLiteral("craftman=\"（シェルベンダ／ゴーストベンダ）\""),
      QStringLiteral("url=\"（ゴースト配布サイトURL）\""),
      QStringLiteral("hpname=\"（ゴースト配布サイト・名前）\""),
      QStringLiteral("update=") + TemplateDate(today),
      QStringLiteral("supported=NORMAL"),
      QStringLiteral("sakura-action=NG"),
      QStringLiteral("surfacefile=\"(サーフィスファイル名)\""),
      QStringLiteral("surface=0-11:*"),
      QStringLiteral("/EOF"),
  };
}

bool WriteGhostTemplate(const QString& path, const QString& sakuraName, const QString& unyuName) {
  // The question is asked only for an existing file; Ok is the default button, and any other
  // answer returns false without writing.
  if (QFileInfo::exists(path)) {
    const suiteBox::Answer a = suiteBox::show({QStringLiteral("上書きになります。よろしいですか？"), QString(), suiteBox::Icon::Question,
                                               suiteBox::Buttons::OkCancel, suiteBox::Answer::Ok});
    if (a != suiteBox::Answer::Ok) return false;
  }
  // The date is read from the platform clock at the moment of writing.
  if (text::writeTextLines(path, TemplateLines(sakuraName, unyuName, platform::clock().now().date()))) return true;
  suiteBox::message(QStringLiteral("保存に失敗しました。\r\n読み取り専用になっていないか、パスが存在するかなどを確認してください。"),
                    suiteBox::Icon::Warning);
  return false;
}

// Folder "/home/g/" and answer "newPLG" give "/home/g//newPLG.txt", which the replace turns into
// "/home/g/newPLG.txt"; every "//" is collapsed, including any inside the answer.
QString NewGhostPath(const QString& folder, const QString& answer) {
  QString path = folder + QLatin1Char('/') + answer + QStringLiteral(".txt");
  path.replace(QLatin1String("//"), QLatin1String("/"));
  return path;
}

QString NewGhostCommand(const QString& folder, const AskInput& ask) {
  const QString title = QStringLiteral("新規作成");
  const std::optional<QString> name =
      ask(title, QStringLiteral("filename[***.txt]\nファイル名を入力してください。\n（ゴーストの名前を半角英数字）"), QStringLiteral("newPLG"));
  // Blankness is tested on the trimmed answer, but the path is built from the answer as typed.
  if (!name || text::trimBlanks(*name).isEmpty()) return QString();
  const QString path = NewGhostPath(folder, *name);
  const std::optional<QString> sakura = ask(title, QStringLiteral("%selfname\n\\hの名前を入力してください。"), QStringLiteral("さくら"));
  if (!sakura || text::trimBlanks(*sakura).isEmpty()) return QString();
  const std::optional<QString> unyu = ask(title, QStringLiteral("%keroname\n\\uの名前を入力してください。"), QStringLiteral("うにゅう"));
  if (!unyu || text::trimBlanks(*unyu).isEmpty()) return QString();
  // The write's result is not consulted; the path is returned either way.
  WriteGhostTemplate(path, *sakura, *unyu);
  return path;
}

}  // namespace mdlNewGhost
