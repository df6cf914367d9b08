/*
 * Judges from outside whether the program under test is waiting for a key, and what state its
 * files are in after a run. The waiting half lets E2e_Driver read output, then asks /proc which
 * system call the process is in and whether its sockets still hold bytes; Play_In_And_Out builds
 * on it and picks each key from the rows around the cursor. The file half reads directories and
 * whole files and returns paths or messages, leaving the assertions to its callers. Directory
 * arguments are joined to names as they are, so they have to end in a separator.
 */
#include "support/drop_support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "common/lock_file.hpp"
#include "common/lord_player.hpp"
#include "common/player_record.hpp"
#include "platform/files.hpp"
#include "standin/player_setup.hpp"

namespace murk::test {
namespace {

using Clock = std::chrono::steady_clock;

// The system call the process sits in, from /proc: poll() with a timeout that is not zero is the
// door waiting for a key (a pause of zero looks but does not wait). ppoll() hides its timeout
// behind a pointer, so for it the caller's stability test has to do.
bool blocked_in_poll(pid_t pid) {
  // A running process shows a word here instead of a number, and one blocked outside a system call
  // shows -1 and two more values. Either way the four reads fail and the answer is false, as it is
  // when the process is gone.
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fds, count, timeout;
  if (!(in >> number >> fds >> count >> timeout)) return false;
#ifdef SYS_poll
  // The timeout is poll()'s third argument, printed in hexadecimal. A wait without limit is passed
  // as -1, prints as all f digits and so counts as waiting.
  if (number == SYS_poll) return std::stoull(timeout, nullptr, 16) != 0;
#endif
#ifdef SYS_ppoll
  if (number == SYS_ppoll) return true;
#endif
  return false;
}

// Bytes still in flight on the process's TCP sockets: written by it but not yet sent or not
// acknowledged (a small write can sit in the kernel for a delayed acknowledgement's while, and
// until it arrives the caller has not seen everything), or arrived for it and not yet read.
bool in_flight_on_sockets(pid_t pid) {
  std::vector<std::string> inodes;
  const std::string fd_dir = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fd_dir, error)) {
    std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // socket:[12345] has 14 characters: 8 are skipped and 14 - 9 = 5 kept, leaving 12345 as the
    // tables' inode column has it.
    if (!error && target.rfind("socket:[", 0) == 0)
      inodes.push_back(target.substr(8, target.size() - 9));
  }
  if (inodes.empty()) return false;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the column titles
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode))
        continue;
      // The tables list other processes' sockets too; the inode picks out this one's.
      if (std::find(inodes.begin(), inodes.end(), inode) == inodes.end()) continue;
      const std::size_t colon = queues.find(':');
      if (colon == std::string::npos) continue;
      // The column is send:receive in hexadecimal: 0000001A:00000000 means 26 bytes not yet
      // acknowledged.
      if (std::stoul(queues.substr(0, colon), nullptr, 16) != 0 ||
          std::stoul(queues.substr(colon + 1), nullptr, 16) != 0)
        return true;
    }
  }
  return false;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::vector<std::string> entries_of(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [key, name] : List_Directory_Upper(dir))
    names.push_back(name);
  return names;
}

// The marker is nine bytes with its closing space. A missing or shorter file gives a count below 9
// and so false.
bool starts_with_marker(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char start[9] = {};
  in.read(start, sizeof start);
  return in.gcount() == 9 && std::string_view(start, 9) == "murkhol3 ";
}

// DOS text may close with the end-of-file character 0x1A, so that counts as whole, and so does an
// empty file.
bool ends_mid_line(const std::string& content) {
  return !content.empty() && content.back() != '\n' && content.back() != '\x1a';
}

}  // namespace

Prompt_Wait Wait_For_Prompt_Or_End(E2e_Driver& driver, std::size_t received_before_keys,
                                   std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::size_t seen = driver.Received().size();
  int quiet_samples = 0;
  while (Clock::now() < deadline) {
    driver.Read_For(std::chrono::milliseconds(3));
    // Some of the last output may still be unread at this point; Wait_Exit collects it.
    if (driver.Exited()) return Prompt_Wait::Ended;
    // New output starts the count again, and so does having no answer yet. With 120 bytes received
    // before the keys, nothing counts until byte 121 has arrived; with the default 0, the program
    // must have sent at least one byte.
    if (driver.Received().size() != seen || seen <= received_before_keys) {
      seen = driver.Received().size();
      quiet_samples = 0;
      continue;
    }
    // Two looks in a row, with nothing sent between them: not a pause passing through poll().
    const bool waiting = blocked_in_poll(driver.Pid()) && !in_flight_on_sockets(driver.Pid());
    quiet_samples = waiting ? quiet_samples + 1 : 0;
    if (quiet_samples >= 2) return Prompt_Wait::Waiting;
  }
  return Prompt_Wait::Timed_Out;
}

bool Wait_For_Prompt(E2e_Driver& driver, std::size_t received_before_keys,
                     std::chrono::milliseconds timeout) {
  switch (Wait_For_Prompt_Or_End(driver, received_before_keys, timeout)) {
    case Prompt_Wait::Waiting:
      return true;
    case Prompt_Wait::Ended:
      ADD_FAILURE() << "the program ended instead of waiting for a key; the screen:\n"
                    << driver.Screen().Dump();
      return false;
    case Prompt_Wait::Timed_Out:
      break;
  }
  ADD_FAILURE() << "the program did not come to wait for a key within " << timeout.count()
                << " ms; the screen:\n"
                << driver.Screen().Dump();
  return false;
}

Plain_Visit Play_In_And_Out(E2e_Driver& driver) {
  Plain_Visit visit;
  std::size_t before_keys = 0;
  // The bound stops a program that keeps asking from holding the test here forever. After 100
  // prompts Wait_Exit takes over, and it fails the test if the program does not end.
  for (int prompts = 0; prompts < 100; ++prompts) {
    const Prompt_Wait wait = Wait_For_Prompt_Or_End(driver, before_keys);
    if (wait == Prompt_Wait::Ended) break;
    if (wait == Prompt_Wait::Timed_Out) {
      ADD_FAILURE() << "the visit stalled:\n" << driver.Screen().Dump();
      return visit;
    }
    const std::string rows = Prompt_Rows(driver.Screen());
    // The mark for the next wait: more than this has to arrive before a prompt counts, or the
    // prompt just answered would be taken for a new one.
    before_keys = driver.Received().size();
    // MORE is tested first and on the cursor's row alone, since the rows above may still show text
    // the later branches search for.
    if (At_More(driver.Screen())) {
      driver.Type(" ");
    } else if (rows.find("Enter_IGM") != std::string::npos) {
      driver.Type("A");
    } else if (rows.find("return to LORD now?") != std::string::npos) {
      driver.Type("N");
    } else if (rows.find("Lair Menu:") != std::string::npos && !visit.reached_menu) {
      driver.Type("L");
      // From here on a second Lair menu falls to the failing branch, since a plain visit leaves at
      // the first.
      visit.reached_menu = true;
    } else {
      ADD_FAILURE() << "the visit asks what a plain visit does not:\n" << driver.Screen().Dump();
      return visit;
    }
  }
  visit.exit_code = driver.Wait_Exit();
  return visit;
}

std::string Plain_Text(std::string_view received) {
  std::string text;
  for (std::size_t i = 0; i < received.size(); ++i) {
    const char c = received[i];
    if (c == '\x1b' && i + 1 < received.size() && received[i + 1] == '[') {
      // For \e[1;31mHi, i moves to the 1 and on to the m, the first byte from @ to ~; the loop's
      // own step then passes the m, which leaves Hi. A sequence cut off by the end of the input is
      // dropped.
      i += 2;
      while (i < received.size() && !(received[i] >= '@' && received[i] <= '~'))
        ++i;
    } else if (c == '\xff' && i + 1 < received.size()) {
      const char command = received[i + 1];
      if (command == '\xff') {
        text += c;
        ++i;
      } else if (command == '\xfa') {
        // A subnegotiation runs up to 0xFF 0xF0. i is left on the 0xF0 for the loop to step over,
        // or at the end when the closing pair is absent.
        const std::size_t end = received.find("\xff\xf0", i);
        i = end == std::string_view::npos ? received.size() : end + 1;
      } else {
        // WILL, WONT, DO and DONT (0xFB to 0xFE) carry an option byte, so three bytes go in all;
        // other commands take two.
        i += command >= '\xfb' && command <= '\xfe' ? 2 : 1;
      }
    } else if (c != '\r') {
      text += c;
    }
  }
  return text;
}

std::string Prompt_Rows(const Vterm_Screen& screen) {
  const int cursor = screen.Cursor().row;
  std::string rows;
  // Rows count from 1: a cursor on row 2 gives rows 1 and 2, one on row 20 gives rows 18 to 20.
  for (int row = std::max(1, cursor - 2); row <= cursor; ++row) {
    // Blank rows at the start add no line break, so with nothing above it the cursor's row stands
    // alone.
    if (!rows.empty()) rows += '\n';
    rows += screen.Row_Text(row);
  }
  return rows;
}

bool At_More(const Vterm_Screen& screen) {
  return screen.Row_Text(screen.Cursor().row).find("<MORE>") != std::string::npos;
}

std::vector<std::string> Lock_Files_In(const std::string& dir) {
  const std::vector<std::string> names = entries_of(dir);
  std::vector<std::string> locks;
  for (const std::string& name : names) {
    const std::string path = dir + name;
    // PLAYER.DAX is found while PLAYER.DAT is beside it. Leaving out the name itself keeps a file
    // that already ends in X from passing as its own lock.
    bool guards_another = std::any_of(names.begin(), names.end(), [&](const std::string& other) {
      return other != name && Name_Of(Lock_Name(dir + other)) == upper(name);
    });
    if (guards_another || starts_with_marker(path)) locks.push_back(path);
  }
  return locks;
}

std::vector<std::string> Temporary_Files_In(const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& name : entries_of(dir))
    if (name.find(".~") != std::string::npos) found.push_back(dir + name);
  return found;
}

// Both tests are needed: without the marker, an ordinary file that no process holds would pass for
// a dead lock.
bool Is_Dead_Holders_Lock(const std::string& path) {
  return starts_with_marker(path) && !Lock_Held_By_Live_Process(path);
}

std::vector<std::string> Damage_In(const std::string& lord_dir, const std::string& module_dir,
                                   int node) {
  std::vector<std::string> damage;
  // An absent file passes, as does an empty one. With 6-byte records, 20 bytes leave 2 over and
  // are reported.
  auto whole_records = [&](const std::string& path, std::size_t size) {
    std::optional<std::string> content = Read_File_If_Present(path);
    if (content && content->size() % size != 0)
      damage.push_back(path + " holds " + std::to_string(content->size()) +
                       " bytes, no whole number of " + std::to_string(size) + "-byte records");
  };
  auto whole_lines = [&](const std::string& path) {
    std::optional<std::string> content = Read_File_If_Present(path);
    if (content && ends_mid_line(*content))
      damage.push_back(path + " ends in the middle of a line");
  };
  // Unlike the two checks above, this one counts a missing file as damage.
  auto line_count = [&](const std::string& path, std::size_t lines) {
    std::optional<std::string> content = Read_File_If_Present(path);
    if (!content) {
      damage.push_back(path + " is missing");
      return;
    }
    std::size_t got = Split_Lines(*content).size();
    // The right count is not enough: a last line without its end is reported even when the number
    // fits.
    if (got != lines || ends_mid_line(*content))
      damage.push_back(path + " holds " + std::to_string(got) + " lines" +
                       (ends_mid_line(*content) ? ", the last one cut" : "") + "; it should hold " +
                       std::to_string(lines));
  };

  whole_records(lord_dir + "PLAYER.DAT", Lord_Player::Record_Size);
  whole_records(module_dir + "MURKPLAY.DAT", Player_Record::Record_Size);
  whole_records(module_dir + "MURKBACK.DAT", Player_Record::Record_Size);
  whole_records(module_dir + "MURKTIME.DAT", 6);
  line_count(lord_dir + "INFO." + std::to_string(node), 14);
  line_count(module_dir + "MURKHOL3.DAT", 7);
  for (const char* name : {"LOGNOW.TXT", "GARDEN.TXT"})
    whole_lines(lord_dir + name);
  for (const char* name : {"MK-USAGE.TXT", "MURKTALK.TXT"})
    whole_lines(module_dir + name);
  // The prefix is compared in upper case, so out.5 is checked as well as OUT.5.
  for (const std::string& name : entries_of(lord_dir))
    if (upper(name).rfind("OUT.", 0) == 0) whole_lines(lord_dir + name);
  return damage;
}

std::string Field_Differences(std::span<const std::uint8_t> before,
                              std::span<const std::uint8_t> after,
                              std::span<const Field_Info> fields) {
  std::string text;
  // Marks the bytes that some field accounts for. The rest are compared one by one below, so a
  // change in a gap between fields shows up too.
  std::vector<bool> covered(before.size(), false);
  for (const Field_Info& field : fields) {
    for (std::size_t i = field.offset; i < field.offset + field.size && i < covered.size(); ++i)
      covered[i] = true;
    std::string was = standin::Field_Text(before, field);
    std::string now = standin::Field_Text(after, field);
    if (was != now) text += std::string(field.name) + ": " + was + " -> " + now + "; ";
  }
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (!covered[i] && before[i] != after[i])
      text += "byte[" + std::to_string(i) + "]: " + std::to_string(before[i]) + " -> " +
              std::to_string(after[i]) + "; ";
  return text;
}

std::string File_Differences(const std::string& expected, const std::string& actual,
                             std::size_t record_size, std::span<const Field_Info> fields) {
  std::string text;
  if (expected.size() != actual.size())
    text +=
        "size " + std::to_string(expected.size()) + " -> " + std::to_string(actual.size()) + "; ";
  // Whole records that both files have. For 250 and 300 bytes with 100-byte records this is 250 /
  // 100 = 2: the sizes are reported and records 0 and 1 compared. record_size must not be 0.
  const std::size_t records = std::min(expected.size(), actual.size()) / record_size;
  for (std::size_t r = 0; r < records; ++r) {
    auto bytes = [&](const std::string& file) {
      return std::span<const std::uint8_t>(
          reinterpret_cast<const std::uint8_t*>(file.data()) + r * record_size, record_size);
    };
    std::string fields_changed = Field_Differences(bytes(expected), bytes(actual), fields);
    if (!fields_changed.empty()) text += "record " + std::to_string(r) + ": " + fields_changed;
  }
  return text;
}

}  // namespace murk::test
