#pragma once

#include <string>

// The names of the temporary files whole-file rewrites make beside their target, on every system:
// "<target>.~<pid>.<n>", so a later process can tell one a dead process left behind.
namespace murk {

// "<target>.~<pid>.": the start of the names process `pid` makes beside `target`.
std::string Temporary_Stem(const std::string& target, long pid);

}  // namespace murk
