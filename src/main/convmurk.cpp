/*
 * Starts the converter; the result of Converter_Main becomes the exit code.
 */
#include "convert/converter_program.hpp"

int main(int argc, char** argv) {
  return murk::Converter_Main(argc, argv);
}
