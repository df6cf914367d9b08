#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"

// Files as the module sees them: DOS-style names looked up without regard to case in their
// directory (LORD run under an emulator leaves lower-case files beside upper-case ones), existing
// files kept under the name they have, new files created under the name asked for, and every
// whole-file rewrite done by renaming a finished temporary file over the old one.
namespace murk {

#ifdef _WIN32
inline constexpr char Path_Separator = '\\';
// Whether the file system takes two names that differ only in letter case for one (directories
// included; our own case-blind lookup of file names aside).
inline constexpr bool Names_Ignore_Case = true;
// What may end a directory part: either slash, and the colon after a drive letter.
inline constexpr const char* Path_Separators = "\\/:";
#else
inline constexpr char Path_Separator = '/';
inline constexpr bool Names_Ignore_Case = false;
inline constexpr const char* Path_Separators = "/";
#endif

// A path as the module writes it where the original upper-cased it: upper-cased where the file
// system ignores letter case (so Windows sees what DOS showed), as it is elsewhere (where another
// case names another file).
inline std::string Fold_Name_Case(std::string path) {
  if (Names_Ignore_Case)
    for (char& c : path)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return path;
}

// The directory part of a path, with its trailing separator ("" when there is none).
std::string Directory_Of(const std::string& path);
// The name part of a path.
std::string Name_Of(const std::string& path);
// A path that says where it starts, so no directory goes before it: "/bbs/lord" on POSIX; on
// Windows one that starts with a separator ("\LORD", "\\server\share") or a drive ("C:\LORD",
// and "C:LORD", which goes from that drive's current directory).
bool Is_Rooted(std::string_view path);

// The path under which `path` really exists: the same directory, and the entry whose name equals
// the asked-for name without regard to ASCII case (an exact match wins; among several other
// spellings the first in byte order, so every process picks the same one). A file that does not
// exist resolves to `path` itself, so it is created under the name asked for.
std::string Resolve_Path(const std::string& path);

// True when the directory holds an entry of that name (any kind, a directory too), in any case.
bool File_Exists(const std::string& path);

// Every entry of the path's directory whose name equals the path's name without regard to case,
// each as a path, in byte order of the names.
std::vector<std::string> All_Spellings(const std::string& path);

// The names of every entry of a directory, in the order the directory lists them.
std::vector<std::string> Directory_Names(const std::string& dir);

// Every entry of a directory, keyed by its upper-cased name (an exact upper-case name wins).
std::map<std::string, std::string> List_Directory_Upper(const std::string& dir);

// When the file was last changed, as a local date and time; nothing when it does not exist.
std::optional<Date_Time> Modified_At(const std::string& path);

// Every read has a limit, chosen for its file larger than any real file of that kind reaches, so
// that a file grown huge, or a link to an endless device, never takes the program's memory or
// time. Only regular files are read: a FIFO, a device, a socket or a directory under a file's
// name throws Io_Error saying what it is, and is never waited on (a FIFO without a writer would
// keep the program waiting for good). Links are followed, to what they point at.

// What a read of at most `limit` bytes found: those bytes (from the start of the file, or its
// end) and the file's whole size, so the caller can tell what lay past the limit.
struct File_Part {
  std::string bytes;
  std::uint64_t file_size = 0;
  bool Whole() const { return bytes.size() >= file_size; }
};
enum class Read_From { Start, End };
// Nothing when the file does not exist; Io_Error when it cannot be read or is no regular file.
std::optional<File_Part> Read_File_Part(const std::string& path, std::size_t limit,
                                        Read_From from = Read_From::Start);

// The whole file, for files that are of no use cut short: one larger than `limit` throws Io_Error
// (Past_The_Limit), as do those Read_File_Part refuses.
std::string Read_File(const std::string& path, std::size_t limit);
std::optional<std::string> Read_File_If_Present(const std::string& path, std::size_t limit);
// Throws that Io_Error when the file is larger than `limit`, before anything is done that a later
// whole read of it would have to undo; nothing when it is not larger, or not there.
void Require_Within_Limit(const std::string& path, std::size_t limit);

// The lines of a text file, ended by CR LF (a lone LF is taken too); a last line without an end
// counts. Each line is cut to `max_length` characters.
std::vector<std::string> Split_Lines(std::string_view content, std::size_t max_length = 255);
// Lines joined, each followed by CR LF.
std::string Join_Lines(const std::vector<std::string>& lines);

// Who may use what the programs make. The nodes run as one user while the sysop's commands may
// run as root or as an account of the sysop's own, so every file and folder made or rewritten
// here stays usable by the nodes' user:
//  - a rewritten file (Replace_File, Replace_With_Copy, Rename_File's target) keeps the owner,
//    group and mode of the file it replaces (another user than root keeps at least the group),
//    and a file this process may not write is not replaced by a rename either: that is the
//    Io_Error of opening it for writing;
//  - a new file or folder made by root takes the owner and group of the directory it is made in;
//  - a new file or folder whose group is its directory's is group-writable where the directory
//    is, whatever the umask, and a new folder keeps a set-group-ID directory's mark.
// A sysop account and a BBS user sharing a group therefore work in a set-group-ID directory of
// that group.

// Writes `content` to a temporary file beside the target and renames it over the target, so a
// crash leaves the old or the new file, never neither and never half of one. The target keeps its
// name, owner and permissions. A symbolic link at the target is followed, as every read and
// append follows it: the file it points to is replaced and the link stays (so do
// Replace_With_Copy and Rename_File's target). A target that is there but no regular file (a link
// to a device, a FIFO) is never replaced nor appended to: every write throws Io_Error for it, as
// the reads do.
void Replace_File(const std::string& path, std::string_view content);
// Appends to the file, creating it when missing. All of it or nothing: a write that fails part way
// (a full disk) puts the file back as it was before it throws Io_Error.
void Append_File(const std::string& path, std::string_view content);
// Appends to a DOS text file the way DOS programs do: an end-of-file mark (a Ctrl-Z that, with
// any padding of Ctrl-Z or NUL after it, ends the file within its last 128 bytes) is overwritten,
// and a last line left without its end (an LF or a CR) gets `line_end` first, so the new lines
// never run on from an old one. One write, so the lines are never split by another writer; all of
// it or nothing, as Append_File.
void Append_Text(const std::string& path, std::string_view lines,
                 std::string_view line_end = "\r\n");
// Creates the file empty when it does not exist; leaves an existing one alone.
void Create_If_Missing(const std::string& path);
void Delete_If_Present(const std::string& path);
// Deletes the temporary files that whole-file rewrites of processes no longer running left in
// `dir` (a process killed in the middle of a rewrite leaves one beside the file it rewrote).
void Remove_Left_Over_Temporaries(const std::string& dir);
// Renames `from` over `to` (the target's existing name, owner and mode are kept).
void Rename_File(const std::string& from, const std::string& to);
// Makes `link` a symbolic link to `target` (which is kept as given), usable by the nodes' user
// as a new file is. Throws Io_Error naming the link when it cannot be made (one that stands there
// already included).
void Make_Symbolic_Link(const std::string& target, const std::string& link);
// Copies `source` (its first `length` bytes, when given) to a temporary file beside `target` and
// renames it over `target`; `source` may be `target` itself. False (and `target` untouched) when
// the source does not exist; a source that cannot be read or is no regular file, and a failed
// write, throw Io_Error. The copy goes through a small buffer, whatever the file's size.
bool Replace_With_Copy(const std::string& source, const std::string& target,
                       std::optional<std::uint64_t> length = std::nullopt);

// Throws the Io_Error of opening the file for writing when it exists and this process may not
// write it: for a program that finds out at its start, before it has shown or changed anything.
void Require_Writable(const std::string& path);

// For an error message: when this process was refused the file or folder at `path` (or the
// folder it was to be made in), who owns it if that is not the user running, and the command that
// mends it, as "; <path> belongs to ...; mend it with: chown ..."; "" when there is nothing to
// add.
std::string Access_Advice(const std::string& path);
// Whether this process may write the file or folder at `path` (a folder: make and remove files in
// it), or make it when it is missing; when not, why, in words, with the command that mends it
// where one does. A path that ends in the separator is a folder.
std::optional<std::string> Write_Fault(const std::string& path);

// A file of fixed-size records: read only, or read and written. A name that is no regular file
// throws Io_Error.
class Record_File {
 public:
  enum class Mode { Read_Only, Read_Write, Create_If_Missing, Truncate };
  Record_File(const std::string& path, std::size_t record_size, Mode mode);
  ~Record_File();
  Record_File(const Record_File&) = delete;
  Record_File& operator=(const Record_File&) = delete;

  std::size_t Record_Count() const;
  // Reads record `index`; false when the file ends before the whole record.
  bool Read(std::size_t index, std::span<std::uint8_t> record) const;
  void Write(std::size_t index, std::span<const std::uint8_t> record);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::size_t record_size_;
  int fd_ = -1;
};

}  // namespace murk
