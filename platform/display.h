#pragma once
#include <QString>

namespace platform {

// Before the application object: on a Wayland session a native client cannot place its window,
// keep it on top or move it, so the X11 platform is chosen when an X server answers (XWayland)
// and the user chose none. Without an X server the program says once on standard error that
// placement is limited. Returns the platform chosen ("" when left to Qt).
QString chooseWindowPlatform(const QString& programName);

// An X server answers at $DISPLAY (local displays only: ":N" and "unix:N").
bool xServerReachable();

// Before the application object of a windowed program: what keeps its window from opening, in
// a few words ("neither DISPLAY nor WAYLAND_DISPLAY is set"), or "" when a display answers or
// the user chose a platform that needs none (QT_QPA_PLATFORM=offscreen).
QString missingDisplay();

// What stands on standard input, for programs that also work as filters: a terminal (someone
// typing), data (a pipe, a file or a socket) or nothing worth reading (closed, or a device such
// as /dev/null, as when a desktop starts a program).
enum class InputSource { Terminal, Data, Nothing };
InputSource standardInputSource();

}  // namespace platform
