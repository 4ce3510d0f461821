/*
 * Passes the arguments after the program name to runMain, returning its result.
 */
#include <iostream>

#include "app/Commands.h"

int main(int argc, char** argv) {
  app::Args args(argv + 1, argv + argc);
  return app::runMain(args, std::cout, std::cerr);
}
