#pragma once
// Pausel as a command-line filter: a script, or a lyrics file, from standard input to
// standard output.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace suiteApp {
struct Arguments;
}

namespace mdlFilter {

struct FilterOptions {
  int32_t W = 50;       // milliseconds a character takes
  bool lyrics = false;  // convert the timed lines of a lyrics file, copy the others
  bool sjis = false;    // code page 932 in and out instead of UTF-8
};

// The converted bytes. A script is one sentence (a final line end is not part of it); the
// output keeps the input's line ends (CR LF or LF) and ends with one.
QByteArray RunFilter(const QByteArray& input, const FilterOptions& options);

// "--wait MS" as a number of milliseconds; nothing when it is none or too large.
std::optional<int32_t> ReadWaitOption(const QString& text);

// The command line asks for the filter: a filter option is given, or data (not a terminal)
// waits on standard input.
bool WantsFilter(const suiteApp::Arguments& args);

// The whole run of the filter on the standard streams; the exit code.
int RunOnStandardStreams(const suiteApp::Arguments& args);

}  // namespace mdlFilter
