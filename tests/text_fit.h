#pragma once
// Whether every text of a form has the room it needs: labels, buttons, check boxes, radio
// buttons, tabs and group box titles measured with their own font against the rectangle the
// style draws them in, what their parents show of it and what their siblings leave uncovered.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QWidget;

namespace textFit {

// One line per text that is cut or covered, naming the widget, its text and the shortfall.
// Only what the user can see is measured: hidden widgets and hidden panels are skipped.
QStringList cutTexts(QWidget* form);

// Shows `form` (so that its layouts run), measures it and saves a picture of it as
// "<name>.png" in the test output folder; the problems found, each line prefixed with `name`.
QStringList check(QWidget* form, const QString& name);

// The environment of a user with a Japanese desktop: the language every default font follows.
QProcessEnvironment japaneseDesktop();

// Outside a rerun: runs the current test again on a Japanese desktop and fails with what it
// printed when it fails there.
void alsoOnJapaneseDesktop();

}  // namespace textFit
