#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/lock_file.hpp"
#include "common/player_record.hpp"
#include "console/dialogs.hpp"
#include "editor/editor_database.hpp"
#include "editor/editor_screen.hpp"
#include "text/terminal.hpp"

namespace murk {

struct Editor_Options {
  std::string database;  // MURKPLAY.DAT's path
  bool debug = false;    // /DEBUG: Player_Num and Spouse_Num may be changed too
  Lock_Context locks;    // how this program waits for the database's lock
};

// The editor at work on an existing database: one record on the screen, a key for each field and
// command, every change written at once. The record on screen is the one last read or written;
// each change is made to the record as the file holds it at that moment, found again by its
// Real_Name when a node's daily rebuild has moved it. Each command starts from the record as the
// file holds it, and the screen shows what the file holds after it.
class Player_Editor {
 public:
  Player_Editor(Terminal& terminal, Dialogs& dialogs, Editor_Options options);

  // Shows the first record and runs the key loop until Q, then the credits box.
  void Run();

 private:
  using Change = std::function<void(Player_Record&)>;

  // Reads the record `step` places from `index` (Load_Record), without drawing; load draws too.
  void reload(int index, int step = 0);
  void load(int index);
  // Draws the screen for the record on screen as the file holds it now.
  void draw();
  // Reads the record on screen again as the file holds it (found again where a node's rebuild
  // moved it); false when it is gone, and another record is on screen.
  bool refresh();
  void edit_field(const Editor_Field& field);
  // The field's dialog; the change it asks for, or nothing when the answer changes nothing.
  std::optional<Change> ask(const Editor_Field& field);
  void display_only(const Editor_Field& field);
  void delete_record();
  void search();
  void new_day();
  void credits();
  // Writes `change` into the record on screen; false when it could not (the record is gone).
  // With `repaint`, the screen shows the result: that value repainted, or the whole screen drawn
  // again when the file's record was not just the record shown with the change (a node changed
  // it meanwhile, or it moved). Without, the caller draws.
  bool write(const Change& change, const Editor_Field* repaint = nullptr);
  // Takes in where the record on screen now is, telling the sysop when it moved or went (and,
  // `writing`, that nothing was written then); true when it is still in the file.
  bool follow(const Edit_Result& result, bool writing);

  Terminal& terminal_;
  Dialogs& dialogs_;
  Editor_Options options_;
  int index_ = 0;
  Database_Size size_;
  std::optional<Player_Record> shown_;  // none while the database holds no whole record
};

}  // namespace murk
