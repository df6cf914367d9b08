/*
 * Builds a throwaway LORD directory and module directory, and a session joined to a scripted door,
 * so that a test can run parts of a visit in-process and then look at the files left behind. The
 * constructor makes the directories, the configuration and the session's paths; Enter_Lair then
 * puts the session and MURKPLAY.DAT in the state of a player already past the start-up. The
 * remaining methods read the output or the files back, from disk on each call, so they show what
 * was stored and not what the session holds in memory. Temp_Dir removes the whole tree at the end.
 */
#include "support/visit_fixture.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "core/lord_host.hpp"
#include "lair/lair_state.hpp"
#include "platform/files.hpp"
#include "standin/player_setup.hpp"

namespace murk::test {
namespace {

// The door takes ownership of the transport as a plain Transport; `keep` retains a typed pointer
// to the same object, valid for as long as the door holds it.
std::unique_ptr<Transport> make_script(const std::string& keys, Script_Transport*& keep) {
  auto script = std::make_unique<Script_Transport>(keys);
  keep = script.get();
  return script;
}

Door_Options door_options(const Visit_Setup& setup) {
  Door_Options options;
  options.local = setup.info.connection == standin::Connection::Local;
  options.delay_scale = setup.delay_scale;
  options.minutes_left = setup.info.minutes_left;
  return options;
}

// The session's own delay scale is 0 whatever the setup says; setup.delay_scale goes into the
// door's options instead.
Settings instant_settings() {
  Settings settings;
  settings.delay_scale = 0;
  return settings;
}

}  // namespace

// The extra fields follow the two name lines directly, so they belong to the same [player]
// section.
std::string Tess(std::string_view fields) {
  return "[player]\nName = Tess\nReal_Name = Tess Tester\n" + std::string(fields);
}

void Set_Changed_At(const std::string& path, const Date_Time& when) {
  // std::tm counts years from 1900 and months from 0, so March 1994 becomes 94 and 2. The time is
  // local, and tm_isdst = -1 lets mktime work out whether summer time applies.
  std::tm local{};
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  local.tm_sec = when.second;
  local.tm_isdst = -1;
  const std::time_t time = std::mktime(&local);
  std::error_code error;
  std::filesystem::last_write_time(
      path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(time)), error);
  if (error) throw std::runtime_error("cannot set the time of last change of " + path);
}

Temp_Dir::Temp_Dir(const std::string& prefix) {
  // TMPDIR (or /tmp) on POSIX, the user's temporary directory on Windows.
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  Random random(Fresh_Seed());
  for (int attempt = 0;; ++attempt) {
    std::string name = prefix + ".";
    // Six characters, as mkdtemp makes them: some tests keep paths within 80 characters.
    for (int i = 0; i < 6; ++i)
      name += "abcdefghijklmnopqrstuvwxyz0123456789"[random.Draw(36)];
    std::error_code error;
    // A name already taken makes create_directory return false with no error set, and the loop
    // draws another name. A real error, or the 101st failed attempt, throws.
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = (base / name).string() + Path_Separator;
      return;
    }
    if (error || attempt >= 100)
      throw std::runtime_error("cannot make a directory in " + base.string() + ": " +
                               error.message());
  }
}

Temp_Dir::~Temp_Dir() {
  // Any non-empty value keeps the directory for a look after the test; an empty one counts as
  // unset.
  if (const char* keep = std::getenv("MURK_KEEP_TEMP"); keep && *keep) {
    std::cerr << "MURK_KEEP_TEMP: kept " << path_ << "\n";
    return;
  }
  // A destructor must not throw, so a failed removal is passed over.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Members are initialised in the order of their declaration, not of this list. script_ must be
// declared before door, or its nullptr would overwrite the pointer make_script stored, and setup_
// after every member that reads `setup`, since it moves from it.
Visit_Fixture::Visit_Fixture(Visit_Setup setup)
    : root("murk-visit"),
      lord_dir(root / "lord/"),
      module_dir(root / "lair/"),
      settings(instant_settings()),
      clock(setup.date),
      random(setup.seed),
      script_(nullptr),
      door(make_script(setup.keys, script_), door_options(setup)),
      session(door, random, clock, settings),
      setup_(std::move(setup)) {
  door.Keep_Transcript();
  script_->Answer_More(&door.Screen());
  standin::Lord_Setup players = standin::Parse_Lord_Setup(setup_.players, "Visit_Setup.players");
  standin::Create_Lord_Dir(lord_dir, players, {.module_program = module_dir + "murkhol3"});
  std::filesystem::create_directories(module_dir);
  Write_Config(Default_Config());

  session.paths.program_file = module_dir + "murkhol3";
  session.paths.program_dir = module_dir;
  session.paths.lord_dir = lord_dir;
  session.node = setup_.node;
  session.module_mode = true;
  // The trailing slash of lord_dir is cut off for the /G argument, while session.paths keeps it
  // because file names are appended to it directly.
  session.arguments = {"/N" + std::to_string(setup_.node),
                       "/G" + lord_dir.substr(0, lord_dir.size() - 1)};
  // A player number past the end of the list gets no INFO file, which leaves a test free to set up
  // that case itself.
  if (setup_.player < static_cast<int>(players.players.size()))
    Write_Info(setup_.player, setup_.info);
}

void Visit_Fixture::Enter_Lair() {
  Load_Info(session);
  // Taken from the setup again, not read from the file, so a configuration a test wrote with
  // Write_Config does not reach the session here.
  session.config = Default_Config();
  session.player = Record_For(setup_.player);
  for (const std::string& line : Split_Lines(setup_.module_fields)) {
    if (line.empty()) continue;
    // In "Visits_Today = 3" the separator is found at 12 and the value starts at 12 + 3 = 15.
    // Without a separator `name` is the whole line, and the check below throws before equals + 3
    // is used.
    const std::size_t equals = line.find(" = ");
    const std::string name = line.substr(0, equals);
    const Field_Info* field = standin::Find_Field(Player_Record::Fields, name);
    if (field == nullptr || equals == std::string::npos)
      throw std::invalid_argument("Visit_Setup.module_fields: no module field in \"" + line + "\"");
    standin::Set_Field(session.player.Bytes(), *field, line.substr(equals + 3));
  }
  // This replaces the whole file with one record, which is why player_index is 0 whatever the
  // player's number in PLAYER.DAT. The overrides must be applied before it, so that file,
  // session.player and player_on_disk agree.
  Put_Module_Records({session.player});
  session.player_on_disk = session.player;  // as the record lookup leaves it
  session.player_index = 0;
  session.Is_Female = session.lord.Sex() == Lord_Female;
  session.Set_Class_Word();
  // The start-up finds the spouse's name only for its own notices and leaves it blank again:
  // every screen that shows the name finds it itself.
  session.Spouse_Name = " ";
  for (std::size_t i = 0; i < Lair(session).Vault_Codes.size(); ++i)
    Lair(session).Vault_Codes[i] = Lair_Vault_Codes[i];
}

void Visit_Fixture::Store_Session_Player() {
  Store_Lord_Player(session);
}

int Visit_Fixture::Count(std::string_view text) const {
  const std::string& transcript = Transcript();
  int count = 0;
  // The search resumes one character after each match, so overlapping matches count: "aa" occurs
  // twice in "aaa". An empty text gives 0.
  for (std::size_t at = transcript.find(text); !text.empty() && at != std::string::npos;
       at = transcript.find(text, at + 1))
    ++count;
  return count;
}

std::string Visit_Fixture::Stored(std::string_view fields) const {
  const Lord_Player lord = Lord();
  const Player_Record module = Module();
  std::string text;
  for (const std::string& line : Split_Lines(std::string(fields))) {
    if (line.empty()) continue;
    // Whatever follows " = " is ignored, so a line may be a bare name or a full "name = value"
    // pair. A name that both records have is read from PLAYER.DAT.
    const std::string name = line.substr(0, line.find(" = "));
    text += standin::Find_Field(Lord_Player::Fields, name)
                ? standin::Describe_Record(lord.Bytes(), Lord_Player::Fields, {name})
                : standin::Describe_Record(module.Bytes(), Player_Record::Fields, {name});
  }
  return text;
}

std::string Visit_Fixture::Stored_State() const {
  // The fourth line of INFO.1 goes into the result, or nothing when the file is shorter or
  // missing.
  const std::vector<std::string> info = Lord_Lines("INFO.1");
  return "PLAYER.DAT:\n" + Lord_File("PLAYER.DAT") + "\nMURKPLAY.DAT:\n" +
         Module_File("MURKPLAY.DAT") + "\nINFO.1: " + (info.size() > 3 ? info[3] : "") +
         "\nLOGNOW.TXT:\n" + News();
}

void Visit_Fixture::Note_Waits() {
  // The transport holds a single hook, so this replaces one set earlier. It captures `this`, so
  // the fixture must stay where it is while the door can still wait.
  script_->On_Wait([this] { waits_.push_back({Output().size(), Screen()}); });
}

void Visit_Fixture::Write_Info(int player, standin::Info_Options options) {
  standin::Write_Info(lord_dir, session.node, player, options);
}

Igm_Config Visit_Fixture::Default_Config() const {
  Igm_Config config = standin::Default_Module_Config(module_dir, lord_dir);
  config.Visits_Per_Day = setup_.visits_per_day;
  config.Wishes_Per_Day = setup_.wishes_per_day;
  // Runs last, so it can override the limits just set. It is called once for the constructor and
  // again for Enter_Lair, and should give the same result each time.
  if (setup_.adjust_config) setup_.adjust_config(config);
  return config;
}

void Visit_Fixture::Write_Config(const Igm_Config& config) {
  standin::Write_Module_Config(module_dir, config);
}

// Records are written back to back with no header, so a record's position in the vector is its
// index in the file.
void Visit_Fixture::Put_Module_Records(const std::vector<Player_Record>& records) {
  std::string bytes;
  for (const Player_Record& record : records)
    bytes.append(reinterpret_cast<const char*>(record.Bytes().data()), Player_Record::Record_Size);
  Replace_File(module_dir + "MURKPLAY.DAT", bytes);
}

Lord_Player Visit_Fixture::Lord_Record(int index) const {
  return standin::Read_Player(lord_dir, index);
}

std::vector<Player_Record> Visit_Fixture::Module_Records() const {
  return standin::Read_Module_Records(module_dir + "MURKPLAY.DAT");
}

Player_Record Visit_Fixture::Module_Record(int index) const {
  std::vector<Player_Record> records = Module_Records();
  if (index < 0 || index >= static_cast<int>(records.size()))
    throw std::out_of_range("MURKPLAY.DAT holds " + std::to_string(records.size()) +
                            " records; there is no record " + std::to_string(index));
  return records[static_cast<std::size_t>(index)];
}

Player_Record Visit_Fixture::Record_For(int lord_index) const {
  Lord_Player lord = Lord_Record(lord_index);
  Player_Record record;
  record.set_Real_Name(lord.Real_Name());
  record.set_Lord_Name(lord.Name());
  // The number is kept in one byte, so lord_index must lie within 0 to 255.
  record.Player_Num() = static_cast<std::uint8_t>(lord_index);
  record.Spouse_Num() = lord.Married_To();
  // The count starts at 1, not 0; Enter_Lair applies module_fields afterwards, so a test can set
  // another value.
  record.Visits_Today() = 1;
  return record;
}

// A missing file reads as an empty string, so a test cannot tell it from an empty file through
// this call.
std::string Visit_Fixture::Lord_File(std::string_view name) const {
  return Read_File_If_Present(lord_dir + std::string(name)).value_or("");
}

std::string Visit_Fixture::Module_File(std::string_view name) const {
  return Read_File_If_Present(module_dir + std::string(name)).value_or("");
}

std::vector<std::string> Visit_Fixture::Lord_Lines(std::string_view name) const {
  return Split_Lines(Lord_File(name));
}

}  // namespace murk::test
