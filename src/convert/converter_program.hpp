#pragma once

// convmurk's program: its command line, and the conversion on the local console.
namespace murk {

int Converter_Main(int argc, char** argv);

}  // namespace murk
