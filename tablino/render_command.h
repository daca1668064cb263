#pragma once
// Tablino's command line: the window, or `--render` which writes the pages of one definition
// without a window.
#include <QString>
#include <optional>

#include "shared/app_start.h"
#include "tablino/page_output.h"
#include "tablino/surface_table.h"

namespace tablinoCommand {

suiteApp::ProgramInfo ProgramInfo();

std::optional<mdlTable::DisplayMode> ModeNamed(const QString& name);
std::optional<mdlPages::OutputSize> SizeNamed(const QString& name);

// Exit codes of `--render`.
inline constexpr int kRendered = 0;
inline constexpr int kFailed = 1;
inline constexpr int kRejected = 2;

// Renders and writes the pages, prints the written paths one a line on standard output and
// returns the exit code; what went wrong goes to standard error.
int RunRender(const suiteApp::Arguments& args);

}  // namespace tablinoCommand
