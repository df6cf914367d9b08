#pragma once

#include <cstddef>
#include <string>

// The command line that a sleeping player's OUT file gives LORD to run at the player's next
// logon. The inn writes it; the sysop commands check, when they set the module up, that it will
// fit.
namespace murk {

// LORD keeps at most this many characters of an OUT file's line.
inline constexpr std::size_t Out_File_Line_Max = 80;

// `program` started again on the node LORD puts in place of the *, for `lord_dir` (with its
// trailing separator), with \WAKEUP; the whole line, uncut. Directories keep their case where
// names do (Fold_Name_Case).
std::string Wake_Up_Command(const std::string& program, const std::string& lord_dir);

// The line holds no more than LORD keeps of it.
inline bool Wake_Up_Command_Fits(const std::string& program, const std::string& lord_dir) {
  return Wake_Up_Command(program, lord_dir).size() <= Out_File_Line_Max;
}

// LORD can run the line as written: it splits a command line at its blanks and puts the node
// number in place of every '*', so neither path may hold one.
inline bool Wake_Up_Command_Runs(const std::string& program, const std::string& lord_dir) {
  return program.find_first_of(" *") == std::string::npos &&
         lord_dir.find_first_of(" *") == std::string::npos;
}

}  // namespace murk
