#pragma once

#include <functional>
#include <optional>
#include <string>

// The accounts of a board's users: the one running a program, the one that owns LORD's files (the
// nodes' user), one named on a command line; and what such an account may do with a folder. The
// sysop's commands run as root or as the sysop's own account, while the nodes run as the BBS's
// user, so INSTALL and CHECK look at the files as that user sees them.
namespace murk {

struct Account {
  long uid = 0;
  long gid = 0;       // the primary group (for a file's owner: the file's group)
  std::string name;   // the user's name, or its number when the system knows none
  std::string group;  // the group's name, or its number
  bool Is_Root() const { return uid == 0; }
  // "name:group", as chown takes it.
  std::string Owner_Text() const { return name + ":" + group; }
};

// The account this process runs as (its effective user and group).
Account Current_Account();
// The account a user's name or number names; nothing when the system knows no such user (a
// number names an account all the same).
std::optional<Account> Find_Account(const std::string& name_or_number);
// The owner of the file or folder at `path`, with the path's group; nothing when nothing stands
// there. A symbolic link is followed.
std::optional<Account> Owner_Account(const std::string& path);

// Runs `body` in a child process that has taken on the account's user, group and supplementary
// groups, and returns the text `body` returned. Throws std::runtime_error when the child could not
// take the account on or `body` threw (with its message). Only root may act as another account;
// for this process's own account `body` simply runs here.
std::string Run_As_Account(const Account& account, const std::function<std::string()>& body);

// Whether the account may make and remove files in the folder (write and enter it).
bool May_Write_Folder_As(const Account& account, const std::string& dir);
// Whether this process may run the program file at `path` (a link followed).
bool May_Run(const std::string& path);

// A folder of the operating system's own (its programs, libraries and settings: under /usr, /bin,
// /etc and the like), where no program of ours keeps files, even when it runs from there.
bool Is_System_Folder(const std::string& dir);

}  // namespace murk
