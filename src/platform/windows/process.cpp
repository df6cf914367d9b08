#include "platform/process.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "platform/windows/windows_support.hpp"

namespace murk {

namespace fs = std::filesystem;

namespace {

// A wide name in the system's ANSI code page, which the file functions here take; nothing when a
// character of it has no place there.
std::optional<std::string> narrow(const std::wstring& wide) {
  BOOL lossy = FALSE;
  const int size =
      ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        text.data(), size, nullptr, nullptr);
  return text;
}

// The running executable's full name, as Windows loaded it; empty when Windows does not say.
std::wstring own_file_name() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);  // cut short: a longer path than MAX_PATH
  }
}

}  // namespace

std::string Program_File(const std::string& argv0) {
  const std::wstring wide = own_file_name();
  if (wide.empty()) return argv0;
  if (std::optional<std::string> name = narrow(wide)) return *name;
  // A name the code page cannot spell: its short form, which is plain ASCII where the file
  // system keeps one.
  std::wstring short_name(wide.size() + 1, L'\0');
  const DWORD length =
      ::GetShortPathNameW(wide.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
  if (length > 0 && length < short_name.size()) {
    short_name.resize(length);
    if (std::optional<std::string> name = narrow(short_name)) return *name;
  }
  return argv0;
}

std::string Program_Directory(const std::string& argv0) {
  fs::path directory = fs::path(Program_File(argv0)).parent_path();
  if (directory.empty() || directory.is_relative()) directory = fs::absolute(directory);
  std::string text = directory.lexically_normal().string();
  if (text.empty() || (text.back() != '\\' && text.back() != '/')) text += '\\';
  return text;
}

std::string Shipped_Files_Directory(const std::string&) {
  // A Windows installation is one directory: MURKHOL3.ANS ships beside MURKHOL3.EXE.
  return "";
}

void Write_Standard_Error(std::string_view text) noexcept {
  const HANDLE error = windows::Standard_Handle(Standard_Error);
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD size = text.size() > 65536 ? 65536 : static_cast<DWORD>(text.size());
    if (!::WriteFile(error, text.data(), size, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

bool Locale_Is_Utf8() {
  // The console is given code page 437 for the door's bytes (see Raw_Terminal_Mode).
  return false;
}

}  // namespace murk
