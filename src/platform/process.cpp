/*
 * Works out where the program and its files lie from argv0, PATH, /proc/self/exe and the current
 * directory, and adds an unbuffered error writer and a locale test. Relative names are resolved
 * against the working directory at the time of the call, so Program_Directory must run before
 * anything changes that directory.
 */
#include "platform/process.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace murk {

namespace fs = std::filesystem;

std::string Program_File(const std::string& argv0) {
  return argv0;
}

std::string Program_Directory(const std::string& argv0) {
  fs::path directory;
  if (argv0.find('/') != std::string::npos) {
    directory = fs::path(argv0).parent_path();
  } else if (const char* search = std::getenv("PATH")) {
    std::string_view entries = search;
    // With PATH "/usr/bin::/opt" this tries /usr/bin, then the current directory for the empty
    // entry, then /opt, where the missing colon ends the loop even without a match.
    while (directory.empty()) {
      auto colon = entries.find(':');
      fs::path entry(std::string(entries.substr(0, colon)));
      if (entry.empty()) entry = ".";
      if (::access((entry / argv0).c_str(), X_OK) == 0) directory = entry;
      if (colon == std::string_view::npos) break;
      entries.remove_prefix(colon + 1);
    }
  }
  if (directory.empty()) {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    directory = error ? fs::current_path() : self.parent_path();
  }
  if (directory.is_relative()) directory = fs::current_path() / directory;
  std::string text = directory.lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

std::string Shipped_Files_Directory(const std::string& package) {
  std::error_code error;
  const fs::path self = fs::canonical("/proc/self/exe", error);
  if (error) return "";
  // /opt/bin/door gives /opt/share/<package>/; the empty last part adds the closing slash.
  return (self.parent_path().parent_path() / "share" / package / "").string();
}

void Write_Standard_Error(std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t written = ::write(Standard_Error, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // A zero return ends the loop too, or it could spin forever.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool Locale_Is_Utf8() {
  // Programs start in the "C" locale, whose codeset nl_langinfo would otherwise report.
  std::setlocale(LC_CTYPE, "");
  std::string codeset = ::nl_langinfo(CODESET);
  for (char& c : codeset)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return codeset == "UTF-8" || codeset == "UTF8";
}

}  // namespace murk
