/*
 * Answers account and folder questions from the running user's name and from file attributes
 * alone; access control lists are not consulted. Current_Account builds the one Account that
 * Find_Account returns on a name match and Owner_Account returns for a path that exists. Account
 * arguments are ignored, so Run_As_Account calls its body directly and exceptions reach the
 * caller.
 */
#include "platform/accounts.hpp"

#include <cstdlib>
#include <string_view>

#include "platform/windows/windows_support.hpp"

// Windows gives a folder no owner a command line could mend, and a program no way to act as
// another user without that user's password: every account is the one running.
namespace murk {
namespace {

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

Account Current_Account() {
  char name[257] = {};
  DWORD size = sizeof name;
  Account account;
  account.uid = 1;  // anyone but root
  account.name = ::GetUserNameA(name, &size) ? name : "";
  return account;
}

std::optional<Account> Find_Account(const std::string& name_or_number) {
  const Account current = Current_Account();
  // Case is ignored for ASCII letters only, and a number is compared as a name, never with uid.
  if (upper(name_or_number) == upper(current.name)) return current;
  return std::nullopt;
}

std::optional<Account> Owner_Account(const std::string& path) {
  if (::GetFileAttributesA(path.empty() ? "." : path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  return Current_Account();
}

std::string Run_As_Account(const Account&, const std::function<std::string()>& body) {
  return body();
}

bool May_Write_Folder_As(const Account&, const std::string& dir) {
  const DWORD attributes = ::GetFileAttributesA(dir.empty() ? "." : dir.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool May_Run(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Is_System_Folder(const std::string& dir) {
  const std::string wanted = upper(dir);
  for (const char* variable : {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)"}) {
    const char* value = std::getenv(variable);
    // An empty value must be skipped, since top.back() needs at least one character.
    if (value == nullptr || *value == '\0') continue;
    std::string top = upper(value);
    if (top.back() != '\\') top += '\\';
    // The closing backslash keeps C:\WINDOWS from matching C:\WINDOWS2; the second test accepts
    // C:\WINDOWS itself, written without one.
    if (wanted.starts_with(top) || wanted + "\\" == top) return true;
  }
  return false;
}

}  // namespace murk
