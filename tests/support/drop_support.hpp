#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/record.hpp"
#include "support/e2e_driver.hpp"
#include "support/read_back.hpp"

// What the tests of dropped connections and broken files need beyond the driver: knowing that the
// program is really waiting for the caller (not merely that a prompt's text has been sent), and
// looking at the files a run left behind for damage and for lock files.
namespace murk::test {

// Waits until the program has sent everything it had to say and sits blocked for the caller's
// next key: at that moment nothing is half done, so a drop there must lose nothing. After keys
// were typed, pass what had been received before them (Received().size()): the program must
// have answered them first, or a wait that has not yet woken up to them would count.
enum class Prompt_Wait { Waiting, Ended, Timed_Out };
Prompt_Wait Wait_For_Prompt_Or_End(E2e_Driver& driver, std::size_t received_before_keys = 0,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
// The same, where the program must not end: false, and a test failure with the screen, when it
// ends first or the timeout passes.
bool Wait_For_Prompt(E2e_Driver& driver, std::size_t received_before_keys = 0,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The rows a prompt is known by: the cursor's row and the two above it (a menu's option line and
// its "What is your choice" line), trailing blanks stripped, joined by '\n'.
std::string Prompt_Rows(const Vterm_Screen& screen);
// True when the cursor's row holds a MORE prompt.
bool At_More(const Vterm_Screen& screen);

// Plays the visit the way a caller does who only looks in: MORE prompts answered, the stranger
// answered, a wake-up not taken back to LORD, and out again at the Lair menu; then reads on
// until the program ends. A prompt a plain visit does not ask fails the test.
struct Plain_Visit {
  bool reached_menu = false;
  std::optional<int> exit_code;
};
Plain_Visit Play_In_And_Out(E2e_Driver& driver);

// What the caller was sent, as text: escape sequences and telnet commands taken out.
std::string Plain_Text(std::string_view received);

// Lock files in a directory: entries named as the lock of another entry (its name with the last
// character replaced by X), and lock files of ours (they begin with our marker) whatever their
// name.
std::vector<std::string> Lock_Files_In(const std::string& dir);
// Temporary files of a whole-file rewrite or of a lock being made, left in a directory.
std::vector<std::string> Temporary_Files_In(const std::string& dir);
// A lock file of ours whose holder has died: our marker, and no live process of ours holds it.
// The next Lock_File takes such a file over at once; anything else it would respect for seconds.
bool Is_Dead_Holders_Lock(const std::string& path);

// Whole-file damage a run may have done: fixed-record files whose size is no multiple of their
// record, text files that end in the middle of a line, a drop file that is not 14 lines, a
// configuration that is not 7. One message per problem, naming the file. (Temporary files are
// not damage; see Temporary_Files_In.)
std::vector<std::string> Damage_In(const std::string& lord_dir, const std::string& module_dir,
                                   int node);

// The fields whose values differ between two records of one layout, "Name: a -> b" each, for
// failure messages; "" when none do.
std::string Field_Differences(std::span<const std::uint8_t> before,
                              std::span<const std::uint8_t> after,
                              std::span<const Field_Info> fields);

// The records of a fixed-record file's bytes that differ from another version of it, each as
// field differences (or the sizes, when they differ).
std::string File_Differences(const std::string& expected, const std::string& actual,
                             std::size_t record_size, std::span<const Field_Info> fields);

}  // namespace murk::test
