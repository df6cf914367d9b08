#include "convert/database_converter.hpp"

#include <cstring>
#include <exception>
#include <optional>
#include <ostream>
#include <string_view>

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "common/lord_files.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/coded_text.hpp"

namespace murk {
namespace {

constexpr const Field_Info* new_field(std::string_view name) {
  for (const Field_Info& field : Player_Record::Fields)
    if (name == field.name) return &field;
  return nullptr;
}

// Every old field has a new one of its name, size and kind to go to.
constexpr bool old_fields_all_carried() {
  for (const Field_Info& old : Old_Player_Record::Fields) {
    const Field_Info* field = new_field(old.name);
    if (!field || field->size != old.size || field->kind != old.kind) return false;
  }
  return true;
}
static_assert(old_fields_all_carried());

// The start of every line of text the converter writes (not the blank lines, not the pause): the
// small filled square of the PC's character set.
constexpr std::string_view Square = "\xFE";

// Thrown when the program is asked to end while it waits for the database's lock.
struct Interruption {};

// Builds the new MURKPLAY.DAT in memory and puts it in place only at the end, so the sysop's
// pauses never hold the lock and a conversion that fails or is stopped changes nothing.
class Conversion {
 public:
  Conversion(Converter_Console& console, const std::string& directory, std::ostream& errors)
      : console_(console),
        errors_(errors),
        locks_(Waits_Of(console)),
        directory_(directory),
        input_(directory + "MK27PLAY.DAT"),
        output_(directory + "MURKPLAY.DAT"),
        kept_(directory + "MURKPLAY.OLD"),
        work_(directory + "CONVMURK.$$$") {}

  int Run() {
    console_.Clear_Screen();
    Blank();
    Line(" Running M.U.R.K. v2.70 to v3.00 Database Conversion Utility.");
    Blank();
    Line(std::string(" CONVMURK.EXE ") + Converter_Version + ":  Compile Date: October 03, 2007.");
    console_.Write(Square);
    Door_Print_Line(console_, std::string("  `$") + Converter_Version +
                                  " `!Officially released on:  `#October 03rd, 2007.");
    console_.Foreground(7);
    Blank();
    Line(" CONVMURK.EXE reads your v2.70 MURKPLAY.DAT, renamed by you to ");
    Line(" MK27PLAY.DAT, and it creates a new v3.00 MURKPLAY.DAT File. ");
    Blank();
    Line(" Searching now for an MK27PLAY.DAT File to process.");
    Line("   Looking in directory: ", directory_);
    Line("   Searching for file:   ", input_);
    Blank();

    // A file that vanishes between the look and the read is missing all the same. No more is read
    // than a database can hold.
    std::optional<File_Part> old_database;
    if (File_Exists(input_)) old_database = Read_File_Part(input_, Old_Db_Limit);
    if (!old_database) {
      Line(" ERROR:  Can't Find MURKHOLLOW User's DAT File ...");
      Line(" The file MK27PLAY.DAT is missing from this directory.");
      Blank();
      Line(" To use CONVMURK to convert your v2.70 MURKPLAY.DAT File ");
      Line(" into a new MURKPLAY.DAT File, which is compatible with ");
      Line(" Murkhollow v3.00, rename your existing v2.70 ");
      Line(" MURKPLAY.DAT File to MK27PLAY.DAT.  Then re-run CONVMURK. ");
      Blank();
      return Exit_Input_Missing;
    }
    if (!old_database->Whole()) {
      Line(" ERROR:  MK27PLAY.DAT holds " + std::to_string(old_database->file_size) +
           " bytes, room for " +
           std::to_string(old_database->file_size / Old_Player_Record::Record_Size) + " records.");
      Line(" A v2.70 database holds at most " + std::to_string(Max_Player_Records) +
           " records (LORD keeps at most " + std::to_string(Max_Lord_Players) + " players),");
      Line(" so this is no database of one. Nothing was converted.");
      Blank();
      return Exit_Input_Too_Large;
    }

    Line(" Located MK27PLAY.DAT File. Processing database records now.");
    Line("   Creating file:  ", output_);
    Blank();
    Line(" CONVMURK.EXE will pause screen after displaying each batch of ");
    Line(" 20 records, so user can monitor the records processed.  ");
    Blank();

    const std::string& bytes = old_database->bytes;
    const std::size_t count = bytes.size() / Old_Player_Record::Record_Size;
    std::string converted;
    converted.reserve(count * Player_Record::Record_Size);
    for (std::size_t i = 0; i < count; ++i) {
      Old_Player_Record old;
      std::memcpy(old.Bytes().data(), bytes.data() + i * Old_Player_Record::Record_Size,
                  Old_Player_Record::Record_Size);
      Line("   Processing old record of " + Shown(old.Lord_Name()));
      const Player_Record record = Convert_Old_Record(old);
      converted.append(reinterpret_cast<const char*>(record.Bytes().data()),
                       Player_Record::Record_Size);
      const std::size_t number = i + 1;
      if (number % 20 == 0 && number <= 140) {
        console_.Write("     <PAUSE> \r\n");
        console_.Read_Key();
      }
      console_.Look_For_Interrupt();
      if (console_.Interrupted()) return Exit_Interrupted;
    }

    const std::size_t cut_start = count * Old_Player_Record::Record_Size;
    const std::size_t cut_bytes = bytes.size() - cut_start;
    if (cut_bytes > 0) {
      Blank();
      Line(" WARNING:  MK27PLAY.DAT ends in " + std::to_string(cut_bytes) +
           " bytes that make no whole record,");
      Line(" starting at byte " + std::to_string(cut_start) +
           ". They were not converted; MK27PLAY.DAT keeps them.");
    }

    if (count == 0 && cut_bytes > 0) {
      // Nothing to convert: the database in place is worth more than an empty one.
      Blank();
      Line(" NOTHING CONVERTED:  MK27PLAY.DAT holds no whole record.");
      Line(" MURKPLAY.DAT was not changed.");
      Blank();
      errors_ << "convmurk: MK27PLAY.DAT holds no whole record (" << cut_bytes
              << " bytes); MURKPLAY.DAT was not changed.\n";
      return Exit_Cut_Record;
    }

    if (console_.Interrupted()) return Exit_Interrupted;
    const Previous previous = Replace_Database(converted);

    Blank();
    Line(" FINISHED:  Converted " + std::to_string(count) + " database records.");
    Blank();
    if (previous == Previous::Kept) {
      Line(" Your previous MURKPLAY.DAT is kept as MURKPLAY.OLD.");
      Blank();
    } else if (previous == Previous::Same) {
      Line(" MURKPLAY.DAT held these records already; it was left as it was.");
      Blank();
    }
    Line(" REMINDER:  Run MURKEDIT and verify record values are OK.");
    Blank();
    Line(std::string(" CONVMURK.EXE ") + Converter_Version +
         " - the database converter of Murkhollow v3.00, a LORD IGM.");
    Blank();
    return cut_bytes > 0 ? Exit_Cut_Record : Exit_Converted;
  }

 private:
  void Blank() { console_.Write(" \r\n"); }
  void Line(std::string_view text) {
    console_.Write(Square);
    console_.Write(text);
    console_.Write("\r\n");
  }
  // A line that ends in a file name, which is in the system's own character set already.
  void Line(std::string_view text, std::string_view file_name) {
    console_.Write(Square);
    console_.Write(text);
    console_.Write_Untranslated(file_name);
    console_.Write("\r\n");
  }

  // A name from the old file as the sysop's terminal may show it: control characters would be
  // carried out by the terminal, so each shows as a question mark.
  static std::string Shown(std::string name) {
    for (char& c : name)
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return name;
  }

  enum class Previous {
    None,  // there was no MURKPLAY.DAT
    Kept,  // the one there is MURKPLAY.OLD now
    Same,  // it held the converted records already and was left alone, and MURKPLAY.OLD with it
  };

  // Under the module's lock on MURKPLAY.DAT (a node may be reading or writing it). The new
  // database takes the old one's place in one rename, so MURKPLAY.DAT is never missing or half
  // written, and only then does the file it replaced become MURKPLAY.OLD: a copy of it is written
  // first (CONVMURK.$$$), so a disk that fills up on the way leaves MURKPLAY.DAT and MURKPLAY.OLD
  // as they were, and a MURKPLAY.OLD that cannot be replaced puts the old database back.
  Previous Replace_Database(std::string_view converted) {
    File_Lock lock = Lock_File(locks_, output_);
    // Read only as far as the converted records go: a larger file cannot hold them alone.
    const std::optional<File_Part> previous = Read_File_Part(output_, converted.size());
    if (previous && previous->Whole() && previous->bytes == converted) return Previous::Same;
    if (!previous) {
      Replace_File(output_, converted);
      return Previous::None;
    }
    Replace_With_Copy(output_, work_);
    try {
      Replace_File(output_, converted);
    } catch (const Io_Error&) {
      Delete_If_Present(work_);
      throw;
    }
    try {
      Rename_File(work_, kept_);
    } catch (const Io_Error&) {
      Rename_File(work_, output_);
      throw;
    }
    return Previous::Kept;
  }

  // A request to end the program ends a wait for the lock too.
  static Lock_Context Waits_Of(Converter_Console& console) {
    Lock_Context locks{.program = "convmurk"};
    locks.check = [&console](const Lock_Waiting&) {
      console.Look_For_Interrupt();
      if (console.Interrupted()) throw Interruption{};
    };
    return locks;
  }

  Converter_Console& console_;
  std::ostream& errors_;
  const Lock_Context locks_;
  const std::string directory_;
  const std::string input_;
  const std::string output_;
  const std::string kept_;
  const std::string work_;
};

}  // namespace

Player_Record Convert_Old_Record(const Old_Player_Record& old) {
  Player_Record record;  // all zero, so Wishes_Today, which the old record lacks, starts at 0
  for (const Field_Info& from : Old_Player_Record::Fields) {
    const Field_Info& to = *new_field(from.name);
    std::memcpy(record.Bytes().data() + to.offset, old.Bytes().data() + from.offset, from.size);
  }
  return record;
}

int Convert_Database(Converter_Console& console, const std::string& directory,
                     std::ostream& errors) {
  int code = Exit_Converted;
  try {
    code = Conversion(console, directory, errors).Run();
  } catch (const Interruption&) {
    code = Exit_Interrupted;
  } catch (const Io_Error& error) {
    code = error.run_time_code();
    // "File not found" (a file that went away between a look and its use; a missing input is
    // told in words) must not read as the cut-record code.
    if (code == Exit_Cut_Record) code = 3;
    console.Flush();
    errors << "convmurk: " << error.what() << "\n"
           << "convmurk: MURKPLAY.DAT was not changed.\n";
  } catch (const std::exception& error) {
    code = Exit_Internal_Error;
    console.Flush();
    errors << "convmurk: internal error: " << error.what() << "\n"
           << "convmurk: MURKPLAY.DAT was not changed.\n";
  }
  console.Flush();
  if (code == Exit_Interrupted) errors << "convmurk: interrupted; MURKPLAY.DAT was not changed.\n";
  if (code == Exit_Input_Too_Large)
    errors << "convmurk: MK27PLAY.DAT is larger than any v2.70 database (" << Old_Db_Limit
           << " bytes at most); MURKPLAY.DAT was not changed.\n";
  return code;
}

}  // namespace murk
