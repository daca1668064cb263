#pragma once
// The suite's version: one number for every program, taken from the project at configure time.
#include <QString>

namespace suiteVersion {

// "major.minor.revision", as --version prints it.
QString Number();
int Major();
int Minor();
int Revision();

}  // namespace suiteVersion
