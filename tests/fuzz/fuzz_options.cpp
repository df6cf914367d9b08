// Linked into every fuzz target: the sanitizers' defaults for a fuzzing run, so that whoever starts
// a target (scripts/fuzz, or by hand with a crash file) gets the same strictness. An undefined
// behaviour report ends the run like a crash, so libFuzzer keeps the input that caused it.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:report_error_type=1";
}
