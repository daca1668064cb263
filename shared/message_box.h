#pragma once
// The one way every program of the suite puts a message in front of the user. The window
// toolkit's dialog is installed by the application start-up; without it (command-line runs,
// tests, the end of a session) the text goes to standard error and the default answer stands.
#include <QString>
#include <functional>

namespace suiteBox {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Request {
  QString text;
  // Empty: the running program's name.
  QString title;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  // What a box that cannot be shown answers; also the button that Enter presses.
  Answer defaultAnswer = Answer::Ok;
};

using Handler = std::function<Answer(const Request&)>;
// Tests and the start-up replace how boxes are shown; an empty handler restores standard error.
void setHandler(Handler handler);

// Boxes that would appear while the program ends are not shown: their text goes to standard
// error and they take their default answer.
void setEnding(bool ending);
bool ending();

Answer show(Request request);
inline Answer message(const QString& text, Icon icon = Icon::None, const QString& title = {}) {
  return show(Request{text, title, icon, Buttons::Ok, Answer::Ok});
}
inline bool askYesNo(const QString& text, Answer defaultAnswer = Answer::Yes, const QString& title = {}) {
  return show(Request{text, title, Icon::Question, Buttons::YesNo, defaultAnswer}) == Answer::Yes;
}

}  // namespace suiteBox
