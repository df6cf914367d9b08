#pragma once

#include <sys/stat.h>

#include <string>

// For the POSIX side of the platform layer only. A board runs its nodes as one user while the
// sysop may run the commands as root or as an account of its own, so what any program makes or
// rewrites must stay usable by the nodes' user: a rewritten file keeps the owner, group and mode
// of the one it replaces; a new one follows the directory it is made in.
namespace murk {

// Gives a file or folder this process has just made (open as `fd`, standing at `path`) what the
// directory it stands in calls for: made by root, the directory's owner and group; group-writable
// (a folder group-searchable too) where the directory is group-writable and its group is the
// directory's, whatever the umask took away; on a folder, a set-group-ID directory's mark, so
// what is made in it later keeps the group too. A change refused here is not reported: the file
// is usable by this process all the same, and CHECK names what the nodes cannot use.
void Settle_New(int fd, const std::string& path);
// The same for a symbolic link this process made: its owner and group (a link has no mode).
void Settle_New_Link(const std::string& path);

// Gives the new file open as `fd`, which is about to take the place of the one `replaced`
// describes, that file's owner, group and mode, as far as this process may: root any owner,
// another user at least the group where it belongs to it.
void Keep_Owner(int fd, const struct stat& replaced);

// Opens `path` with `flags` (without O_CREAT), and when it does not exist creates it with mode
// 0666 (less the umask) and settles it as new. -1 with errno set when it cannot be opened.
int Open_Or_Create(const std::string& path, int flags);

// 0 when this process may write the file at `path` (or nothing stands there); otherwise the error
// a write would meet (EACCES, EPERM, EROFS). A file that may not be written is never replaced by
// a rename either, which only asks for the directory's permission.
int Write_Refusal(const std::string& path);

}  // namespace murk
