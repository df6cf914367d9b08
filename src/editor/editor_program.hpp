#pragma once

// murkedit's program: its command line, the start-up and the editor on the local console.
namespace murk {

int Editor_Main(int argc, char** argv);

}  // namespace murk
