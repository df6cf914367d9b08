#pragma once

// murkhol3: dispatch on the first parameter to the usage screen, a sysop command or module mode.
namespace murk {

int Program_Main(int argc, char** argv);

}  // namespace murk
