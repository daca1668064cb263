#pragma once
// Pelorin's own artwork for its start-up picture and its icon, drawn in code like the built-in
// ghost, so the program carries no picture files.
#include <QIcon>
#include <QImage>

#include "shared/program_icon.h"

namespace appArt {

inline constexpr int kTitleWidth = 320;
inline constexpr int kTitleHeight = 200;

// The mark alone (a sakura flower on a plum speech bubble) in a square of `size` pixels,
// transparent around it.
QImage IconImage(int size);
// The same drawing for the installed icon files.
programIcon::Mark IconMark();

}  // namespace appArt

// The picture shown while Pelorin starts: ＰＬたん and うにゅうモドキ under the program's name.
// The lower right corner is left calm for the caption the title dialog writes there.
QImage TitlePicture();

// The window and notification-area icon.
QIcon ProgramIcon();
