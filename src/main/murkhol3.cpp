/*
 * Starts the module; the result of Program_Main becomes the exit code.
 */
#include "main/dispatch.hpp"

int main(int argc, char** argv) {
  return murk::Program_Main(argc, argv);
}
