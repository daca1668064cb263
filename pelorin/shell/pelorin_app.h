#pragma once
#include <QStringList>

namespace pelorin {

// Runs Pelorin with the given command line; returns the exit code.
int runPelorin(int& argc, char** argv);

}  // namespace pelorin
