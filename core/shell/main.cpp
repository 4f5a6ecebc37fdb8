/*
 * Hands the process arguments to the shell and returns its result as the exit status.
 */
#include "core/shell/app.h"

int main(int argc, char** argv) { return kestro::shell::run(argc, argv); }
