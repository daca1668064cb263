#pragma once
// What the main window shows of the ghost under test: the words and tips of its labels.
#include <QString>

#include "shared/strict_checker.h"

namespace mdlGhostData {

struct WordWithTip {
  QString word;
  QString tip;
};
WordWithTip SakuraActionWord(int value);
WordWithTip SupportWord(int value);

// Captions (and tips, where a label has one) of the data frame.
struct GhostDataTexts {
  QString FileName;
  QString GhostName;
  QString Name[3];  // sakura, unyu, user ("%username" when the viewer's own is used)
  bool UserNameDefault = false;
  QString Sakura2;
  QString Craftman;
  QString Url;
  QString Update;
  QString Surface;
  QString HpName;
  WordWithTip SakuraAct;
  WordWithTip Support;
};
GhostDataTexts ShowGhostData(const mdlChecker::GhostUnderTest& ghost, const QString& path);

// The ghost pair the surface test addresses: "sakura,unyu".
QString GhostPair(const mdlChecker::GhostUnderTest& ghost);

}  // namespace mdlGhostData
