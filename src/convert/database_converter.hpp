#pragma once

#include <iosfwd>
#include <string>

#include "common/old_player_record.hpp"
#include "common/player_record.hpp"
#include "convert/converter_console.hpp"

// convmurk: carries a version 2.70 player database (MK27PLAY.DAT) over to the version 3.00
// MURKPLAY.DAT, in the converter's own directory.
namespace murk {

inline constexpr const char* Converter_Version = "v1.20";

// The converter's exit codes. A failed file operation ends with its run-time error number
// (5 access denied, 100 read error, 101 write error ...) instead.
inline constexpr int Exit_Converted = 0;
inline constexpr int Exit_Input_Missing = 1;
// Converted, but MK27PLAY.DAT ended in part of a record, which was reported and left there.
inline constexpr int Exit_Cut_Record = 2;
inline constexpr int Exit_Unknown_Argument = 64;
// MK27PLAY.DAT is larger than any database (more than 256 records): nothing was converted.
inline constexpr int Exit_Input_Too_Large = 65;
// Anything else that went wrong, such as too little memory for the input.
inline constexpr int Exit_Internal_Error = 70;
// Ctrl-C at a pause, or a signal, before the new database was written: nothing changed.
inline constexpr int Exit_Interrupted = 130;

// The new record for an old one: every old field's bytes unchanged at the new field's place,
// Wishes_Today (new in version 3.00) 0; the bytes version 3.00 no longer keeps are dropped.
Player_Record Convert_Old_Record(const Old_Player_Record& old);

// The whole conversion as the sysop sees it on `console`, in `directory` (with its trailing
// separator): MK27PLAY.DAT read, MURKPLAY.DAT replaced under its lock only once every record is
// converted (an existing one kept as MURKPLAY.OLD). A failed file operation or an interruption
// is reported on `errors` and changes nothing. Returns the exit code.
int Convert_Database(Converter_Console& console, const std::string& directory,
                     std::ostream& errors);

}  // namespace murk
