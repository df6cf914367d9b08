/*
 * Starts the editor; the result of Editor_Main becomes the exit code.
 */
#include "editor/editor_program.hpp"

int main(int argc, char** argv) {
  return murk::Editor_Main(argc, argv);
}
