#include "core/lord_host.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>

#include "common/file_limits.hpp"
#include "common/lord_files.hpp"
#include "core/file_notices.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/coded_text.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

std::uintmax_t File_Size(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(Resolve_Path(path), error);
  return error ? 0 : size;
}

// The kit's way of stopping when LORD's files do not give it a player: one line for the caller,
// written as plain text (a path is not coded text), the same line for the sysop's log, and the
// program's end with `code`; the exit steps still run.
[[noreturn]] void Halt(Session& session, const std::string& line, int code = 0) {
  session.log.Line(line);
  Door& door = session.door;
  door.Foreground(15);
  door.Write_Line(line);
  door.Door_Delay(2000);
  door.End_Program(code);
}

// A drop file that is not there is the run-time error of a file not found, the code any other
// failed open ends the program with. It is also module mode's code for a command line that
// cannot start a visit, which is what a LORD directory that holds no drop file mostly comes from:
// a 3RDPARTY.DAT line, or an OUT file's wake-up command, that names the wrong directory.
constexpr int Missing_Drop_File_Exit = 2;

// PLAYER.DAT is LORD's: a partial record at its end (another player's, since this player's was
// read whole) is left exactly as it is, but the sysop and the caller are told it is there.
void Notice_Partial_Lord_Record(Session& session) {
  const std::string path = session.paths.Lord_Players();
  const std::uintmax_t partial = File_Size(path) % Lord_Player::Record_Size;
  if (partial == 0) return;
  const std::string line =
      "NOTICE: " + Resolve_Path(path) + " ends in a partial record (" + std::to_string(partial) +
      " of " + std::to_string(Lord_Player::Record_Size) + " bytes); LORD's file is left as it is.";
  session.log.Line(line);
  session.door.Foreground(15);
  session.door.Write_Line(line);
}

}  // namespace

void Load_Info(Session& session) {
  Door& door = session.door;
  const std::string path = session.paths.Info_File(session.node);
  std::optional<Info_Drop> info = Read_Info_Drop(path);
  if (!info)
    Halt(session, "ERROR: Error1 opening " + path + " File, screaching to program halt!",
         Missing_Drop_File_Exit);
  Tell_If_Past_Limit(session, path, Info_Drop_Limit,
                     "only its first " + std::to_string(Info_Drop_Limit) +
                         " bytes are read, and it is written back as its 14 lines");
  session.info = *info;
  session.info_loaded = true;
  door.Set_User_Name(session.info.User_Name.substr(0, 30));
  door.Set_Minutes_Left(session.info.Minutes_Left);
  Load_Lord_Player(session);
  Notice_Partial_Lord_Record(session);
}

void Store_Info(Session& session) {
  Write_Info_Back(session);
  session.door.Door_Delay(2000);
}

void Write_Info_Back(Session& session) {
  // Without a drop file read in this run there is nothing to give back, and none is made up.
  if (!session.info_loaded) return;
  // Minutes past the figure at entry leave 0, never a negative number read back as 65535.
  int minutes = std::max(0, int{session.info.Minutes_Left} - session.door.Minutes_Used());
  Write_Info_Drop(session.paths.Info_File(session.node), session.info,
                  static_cast<std::uint16_t>(minutes));
}

void Load_Lord_Player(Session& session) {
  const std::string path = session.paths.Lord_Players();
  const int index = session.info.PlayNum;
  std::optional<Lord_Player> record = Read_Lord_Player(session.locks, path, index);
  if (!record) {
    // Nothing is loaded, so nothing is written back into PLAYER.DAT on the way out.
    const std::string real = Resolve_Path(path);
    const std::string player = "LORD player " + std::to_string(index) + " (from INFO." +
                               std::to_string(session.node) + ")";
    const std::uintmax_t size = File_Size(path);
    const std::uintmax_t start = std::uintmax_t{Lord_Player::Record_Size} * index;
    if (!File_Exists(path))
      Halt(session, "ERROR: Cannot load LORD player " + std::to_string(index) + ": " + real +
                        " does not exist.");
    if (size > start)
      Halt(session, "ERROR: " + player + " is cut short in " + real + ": the file ends " +
                        std::to_string(size - start) + " bytes into its " +
                        std::to_string(Lord_Player::Record_Size) + "-byte record.");
    Halt(session, "ERROR: " + player + " is not in " + real + ", which holds " +
                      std::to_string(Lord_Player_Count(session.locks, path)) + " records.");
  }
  session.lord = *record;
  session.lord_on_disk = *record;
  session.lord_loaded = true;
}

namespace {

// LORD and other add-ons may write the player's record while the player is here (a marriage, a
// byte of their own): the fields this visit changed are put onto the record as it is on disk now,
// and the result is what the visit goes on with.
void store_changes(Session& session, bool on_now) {
  if (!on_now && session.lord == session.lord_on_disk) return;
  const Lord_Player stored = Update_Lord_Player(
      session.locks, session.paths.Lord_Players(), session.info.PlayNum, [&](Lord_Player& on_disk) {
        Apply_Changes(on_disk, session.lord_on_disk, session.lord);
        if (on_now) on_disk.On_Now() = 1;
      });
  session.lord = stored;
  session.lord_on_disk = stored;
}

}  // namespace

void Store_Lord_Player(Session& session) {
  // A record never loaded in this run is never written: it would overwrite the player with zeros.
  if (!session.lord_loaded) return;
  store_changes(session, false);
}

void Store_Lord_Player_On(Session& session) {
  if (!session.lord_loaded) Load_Lord_Player(session);
  session.lord.On_Now() = 1;
  store_changes(session, true);
}

void Write_News(Session& session, const std::string& headline, const std::string& detail,
                const std::string& third, const std::string& fourth) {
  Append_News(session.locks, session.paths.News_File(), {headline, detail, third, fourth});
}

void Find_Spouse_Name(Session& session) {
  session.Spouse_Name = " ";
  const std::int16_t married_to = session.lord.Married_To();
  if (married_to >= 0) {
    std::optional<Lord_Player> spouse =
        Read_Lord_Player(session.locks, session.paths.Lord_Players(), married_to);
    // Another player's name, shown on this caller's screen.
    if (spouse) session.Spouse_Name = Shared_Text(spouse->Name());
    return;
  }
  const int sex = session.lord.Sex();
  if (sex != 0 && sex != Lord_Female) return;
  const bool female = sex == Lord_Female;
  std::optional<int> first =
      Read_Marriage_File(session.locks, session.paths.Lord(female ? "MARBARD.DAT" : "MARRAGE.DAT"));
  if (first && *first == session.info.PlayNum)
    session.Spouse_Name = female ? "Seth Able" : "Violet";
}

void Host_Exit(Session& session) {
  // Every step runs even when an earlier one failed, so the drop file and the LORD record are
  // both given back whenever they can be; the first file error is reported afterwards. A wait
  // that ends the program (a hang-up) only cuts that wait short: the program is ending already.
  std::exception_ptr first_failure;
  auto step = [&](auto&& action) {
    try {
      action();
    } catch (const Io_Error&) {
      if (!first_failure) first_failure = std::current_exception();
    } catch (const Program_End&) {
    }
  };
  step([&] { Store_Info(session); });
  step([&] { session.door.Door_Delay(1200); });
  step([&] { Store_Lord_Player(session); });
  step([&] {
    session.door.Clear_Screen();
    session.door.Flush();
  });
  if (first_failure) std::rethrow_exception(first_failure);
}

}  // namespace murk
