#pragma once
#include <QStringList>

namespace pelorin {

// The ghost list file in use: the one the settings name, else "ghost.txt" in the suite folder.
QString ghostListPath();

// Runs Pelorin with the given command line; returns the exit code.
int runPelorin(int& argc, char** argv);

}  // namespace pelorin
