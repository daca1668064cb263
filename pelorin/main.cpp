/*
 * Starts the viewer with the command line and returns its exit code.
 */
#include "pelorin/shell/pelorin_app.h"

int main(int argc, char** argv) { return pelorin::runPelorin(argc, argv); }
