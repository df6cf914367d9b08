#pragma once

namespace murk {

// The whole program: dispatch on the first parameter, the mode, and the exit steps.
int Program_Main(int argc, char** argv);

}  // namespace murk
