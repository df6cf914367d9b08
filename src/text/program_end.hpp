#pragma once

namespace murk {

// Thrown by every routine that ends the program (End_Program and the module's exits); main
// catches it, runs the exit steps and returns the code.
struct Program_End {
  int code = 0;
};

}  // namespace murk
